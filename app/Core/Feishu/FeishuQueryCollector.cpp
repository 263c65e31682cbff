/*
 * Reads the stored days that fall in the query's range, keeps the memos isListed accepts and
 * orders them in two steps. Each day is first sorted by sequence number, then the whole list by
 * day and time.
 */
#include "Core/Feishu/FeishuQueryCollector.h"

#include "Core/Storage/DayStore.h"

#include <QFileInfo>
#include <algorithm>

namespace {

// Looks only at what follows the last dot, ignoring case: "a.JPG" matches, a name without a dot
// does not.
bool FeishuQueryCollectorIsPictureOrAudio(const QString &attachment)
{
    static const QStringList excluded{
        QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("png"), QStringLiteral("gif"),
        QStringLiteral("heic"), QStringLiteral("webp"), QStringLiteral("m4a"), QStringLiteral("mp3"),
        QStringLiteral("wav"), QStringLiteral("aac"), QStringLiteral("caf")};
    const qsizetype dot = attachment.lastIndexOf(QLatin1Char('.'));
    return dot >= 0 && excluded.contains(attachment.mid(dot + 1).toLower());
}

} // namespace

// One picture or audio attachment rules out the whole memo, even if it has text.
bool FeishuQueryCollector::isListed(const Memo &memo, const std::optional<QString> &tag)
{
    if (tag && !memo.tags.contains(*tag))
        return false;
    if (memo.body.trimmed().isEmpty())
        return false;
    return std::none_of(memo.attachments().cbegin(), memo.attachments().cend(), FeishuQueryCollectorIsPictureOrAudio);
}

QList<FeishuQueryCollector::Item> FeishuQueryCollector::collect(const DayStore &store, const FeishuMemoQuery &query)
{
    QList<Item> items;
    for (const QDate &day : store.listDayFolders()) {
        // The range is half open: the start day belongs to it, the end day does not.
        if (day < query.startDay || day >= query.endDay)
            continue;
        QList<Memo> memos;
        try {
            memos = store.listMemos(day);
        } catch (const std::exception &) {
            continue;
        }
        std::sort(memos.begin(), memos.end(), [](const Memo &a, const Memo &b) { return a.seqNumber < b.seqNumber; });
        for (Memo &memo : memos) {
            // The memo is moved out only after the check has read it.
            if (isListed(memo, query.tag))
                items.append(Item{day, std::move(memo)});
        }
    }
    // Must be stable, or memos with equal times could lose the number order set above.
    std::stable_sort(items.begin(), items.end(), [](const Item &a, const Item &b) {
        if (a.day != b.day)
            return a.day < b.day;
        return a.memo.time < b.memo.time;
    });
    return items;
}
