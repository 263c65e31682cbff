#include "Core/Storage/Search/TimelineQueryStore.h"

#include "Core/AttachmentNamingKit.h"
#include "Core/Extensions/PathKit.h"
#include "Core/Storage/Backup/CancellationError.h"
#include "Core/Storage/Search/FileStamp.h"
#include "Core/Storage/Search/SearchIndex.h"

#include <QSet>
#include <algorithm>

namespace {
const QSet<QString> imageExtensions = {QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("png"),
                                       QStringLiteral("gif"), QStringLiteral("heic"), QStringLiteral("webp")};

QString extensionOf(const QString &storedName)
{
    return PathKit::pathExtension(storedName).toLower();
}

bool isAudio(const QString &storedName)
{
    return AttachmentNamingKit::isAudioFile(storedName);
}

bool hasAttachment(const Memo &memo, const std::function<bool(const QString &)> &test)
{
    return std::any_of(memo.attachments().begin(), memo.attachments().end(), test);
}

bool isUnder(const QString &tag, const QString &root)
{
    return tag == root || (tag.size() > root.size() && tag.startsWith(root) && tag.at(root.size()) == u'/');
}
} // namespace

TimelineQueryStore::TimelineQueryStore(DayStore dayStore, const SearchIndex *searchIndex)
    : m_dayStore(std::move(dayStore))
    , m_searchIndex(searchIndex)
{
}

QList<MemoEntry> TimelineQueryStore::entries(const Test &test) const
{
    QList<MemoEntry> kept;
    const auto keep = [&](const MemoEntry &entry) {
        if (!entry.memo->isEmpty() && test(entry))
            kept.append(entry);
    };
    if (m_searchIndex) {
        // Sized once for the most it may keep: grown as it fills, a list of a hundred
        // thousand would leave its earlier copies as holes in the heap. Room it does not
        // fill is never touched.
        const QList<MemoEntry> all = m_searchIndex->allMemoEntries();
        kept.reserve(all.size());
        for (const MemoEntry &entry : all)
            keep(entry);
        return kept;
    }
    QList<QDate> dates = m_dayStore.listAllDates();
    std::sort(dates.begin(), dates.end(), std::greater<>());
    for (const QDate &date : dates) {
        // A quit ends the walk between two days; nothing of it is returned.
        CancellationError::throwIfRequested();
        for (Memo &memo : visibleMemos(date))
            keep(MemoEntry{date, std::move(memo)});
    }
    std::stable_sort(kept.begin(), kept.end(), MemoEntry::orderedBefore);
    return kept;
}

QList<Memo> TimelineQueryStore::visibleMemos(const QDate &day) const
{
    QList<Memo> memos;
    try {
        // One row per number: the feed knows a memo by its day and number.
        memos = m_dayStore.listMemosOncePerNumber(day);
    } catch (const std::exception &) {
        return {};
    }
    memos.removeIf([](const Memo &memo) { return memo.isEmpty(); });
    return memos;
}

QList<MemoEntry> TimelineQueryStore::visibleEntries() const
{
    return entries([](const MemoEntry &entry) { return !entry.memo->isExcludedFromTimeline(); });
}

QList<MemoEntry> TimelineQueryStore::entriesWithTag(const QString &tag) const
{
    return entries([&tag](const MemoEntry &entry) {
        return std::any_of(entry.memo->tags.begin(), entry.memo->tags.end(),
                           [&tag](const QString &memoTag) { return isUnder(memoTag, tag); });
    });
}

QList<MemoEntry> TimelineQueryStore::entriesWithoutTags() const
{
    return entries([](const MemoEntry &entry) { return entry.memo->tags.isEmpty(); });
}

QList<MemoEntry> TimelineQueryStore::entriesWithImages() const
{
    return entries([](const MemoEntry &entry) {
        return hasAttachment(entry.memo,
                             [](const QString &name) { return imageExtensions.contains(extensionOf(name)); });
    });
}

QList<MemoEntry> TimelineQueryStore::entriesWithLinks() const
{
    return entries([](const MemoEntry &entry) {
        return entry.memo->body.contains(QLatin1String("http://"))
               || entry.memo->body.contains(QLatin1String("https://"));
    });
}

QList<MemoEntry> TimelineQueryStore::entriesWithAttachments() const
{
    return entries([](const MemoEntry &entry) {
        return hasAttachment(entry.memo, [](const QString &name) {
            const QString extension = extensionOf(name);
            return !imageExtensions.contains(extension) && !AttachmentNamingKit::isAudioFile(name);
        });
    });
}

QList<MemoEntry> TimelineQueryStore::pinnedEntries() const
{
    return entries([](const MemoEntry &entry) { return entry.memo->pinned; });
}

QList<MemoEntry> TimelineQueryStore::onThisDayEntries(const QDate &referenceDate) const
{
    return entries([&referenceDate](const MemoEntry &entry) {
        return entry.date.month() == referenceDate.month() && entry.date.day() == referenceDate.day()
            && entry.date.year() < referenceDate.year();
    });
}

qint64 TimelineQueryStore::audioBytes(const MemoEntry &entry) const
{
    const QString folder = m_dayStore.paths().attachmentDir(entry.date) + QLatin1Char('/');
    qint64 total = 0;
    for (const QString &name : entry.memo->attachments()) {
        if (!isAudio(name))
            continue;
        if (const std::optional<FileStamp> stamp = FileStamp::of(folder + name))
            total += static_cast<qint64>(stamp->size);
    }
    return total;
}

QList<MemoEntry> TimelineQueryStore::entriesWithAudioSortedBySize() const
{
    const QList<MemoEntry> candidates =
        entries([](const MemoEntry &entry) { return hasAttachment(entry.memo, isAudio); });
    QList<std::pair<qint64, qsizetype>> sizes; // (total bytes, position in the common order)
    sizes.reserve(candidates.size());
    for (qsizetype i = 0; i < candidates.size(); ++i)
        sizes.append({audioBytes(candidates.at(i)), i});
    std::stable_sort(sizes.begin(), sizes.end(), [](const auto &a, const auto &b) { return a.first > b.first; });
    QList<MemoEntry> sorted;
    sorted.reserve(candidates.size());
    for (const auto &[bytes, position] : sizes)
        sorted.append(candidates.at(position));
    return sorted;
}
