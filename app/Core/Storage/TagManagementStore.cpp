#include "Core/Storage/TagManagementStore.h"

#include "Core/Concurrency/WorkerPool.h"
#include "Core/Extensions/DateKit.h"
#include "Core/Extensions/TextKit.h"
#include "Core/Extensions/ZaveloError.h"
#include "Core/Storage/Backup/CancellationError.h"
#include "Core/Storage/Search/SearchIndex.h"
#include "Core/TagParser.h"
#include "Core/TagUtilities.h"

#include <QScopeGuard>
#include <QSet>

#include <algorithm>
#include <atomic>

namespace {

// Memos imported from the notes application file their tags under this root.
const QString notesPrefix = QStringLiteral("备忘录/");

// What follows `target` in `tag` when the tag matches it: empty for the target itself,
// "/..." for a sub-tag; nothing when it does not match.
std::optional<QString> subPath(const QString &tag, const QString &target)
{
    const QString normalTag = TextKit::nfc(tag);
    const QString normalTarget = TextKit::nfc(target);
    if (normalTag == normalTarget)
        return QString();
    if (normalTag.startsWith(normalTarget + QLatin1Char('/')))
        return normalTag.mid(normalTarget.size());
    return std::nullopt;
}

bool anyStoredTagMatches(const Memo &memo, const QString &target)
{
    return std::any_of(memo.tags.begin(), memo.tags.end(),
                       [&](const QString &tag) { return TagManagementStore::tagMatches(tag, target); });
}

bool anyInlineTagMatches(const QString &body, const QString &target)
{
    const QList<TagParser::Match> found = TagParser::matches(body);
    return std::any_of(found.begin(), found.end(),
                       [&](const TagParser::Match &match) { return TagManagementStore::tagMatches(match.tag, target); });
}

// A tag looked for in memos, with the texts a body must hold before it is worth parsing:
// "#" and the tag, composed or decomposed (most bodies hold neither).
struct TagTarget {
    explicit TagTarget(const QString &wanted)
        : tag(wanted)
        , searchesBody(!wanted.startsWith(QLatin1Char('_')))
        , composedMark(QLatin1Char('#') + TextKit::nfc(wanted))
        , decomposedMark(QLatin1Char('#') + wanted.normalized(QString::NormalizationForm_D))
    {
    }

    bool mayBeWrittenIn(const QString &body) const
    {
        return body.contains(composedMark) || body.contains(decomposedMark);
    }

    QString tag;
    // Reserved markers ("_...") are stored tags only.
    bool searchesBody;
    QString composedMark;
    QString decomposedMark;
};

// What deleting a tag with its memos takes to the trash, and so what the confirmation
// counts: a stored tag that matches, or, unless the tag is a reserved marker, an inline one.
bool isTrashedWithTag(const Memo &memo, const TagTarget &target)
{
    return anyStoredTagMatches(memo, target.tag)
           || (target.searchesBody && target.mayBeWrittenIn(memo.body) && anyInlineTagMatches(memo.body, target.tag));
}

// The body without the inline tags `shouldRemove` picks, each tag the parser recognises
// (code, links and HTML are never touched). A tag goes together with one space before and
// one after it, and a single space takes its place, so "a #t b" becomes "a b".
QString removingInlineTags(const QString &body, const std::function<bool(const QString &tag)> &shouldRemove)
{
    QString result = body;
    const QList<TagParser::Match> found = TagParser::matches(body);
    // From the last to the first, so the earlier ranges stay valid.
    for (auto match = found.crbegin(); match != found.crend(); ++match) {
        if (!shouldRemove(match->tag))
            continue;
        qsizetype start = match->tagRange.location - 1; // the "#"
        qsizetype end = match->tagRange.end();
        if (start > 0 && result.at(start - 1) == QLatin1Char(' '))
            --start;
        if (end < result.size() && result.at(end) == QLatin1Char(' '))
            ++end;
        result.replace(start, end - start, QStringLiteral(" "));
    }
    return result;
}

// The stored tag with `from` (or one of its sub-tags) replaced by `to`; nothing when it
// does not match.
std::optional<QString> remapped(const QString &tag, const QString &from, const QString &to)
{
    const std::optional<QString> rest = subPath(tag, from);
    if (!rest)
        return std::nullopt;
    return to + *rest;
}

} // namespace

TagManagementStore::TagManagementStore(DayStore dayStore, SearchIndex &searchIndex)
    : m_dayStore(std::move(dayStore))
    , m_searchIndex(searchIndex)
{
}

bool TagManagementStore::tagMatches(const QString &tag, const QString &target)
{
    return subPath(tag, target).has_value();
}

QString TagManagementStore::cleanedPath(const QString &typed)
{
    QStringList levels;
    for (const QString &piece : typed.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        QString level = piece;
        level.remove(QLatin1Char('#'));
        level = TextKit::trimWhitespaceAndNewlines(level);
        if (!level.isEmpty())
            levels.append(level);
    }
    return levels.join(QLatin1Char('/'));
}

bool TagManagementStore::isRefusedTarget(const QString &from, const QString &to)
{
    return to.isEmpty() || tagMatches(to, from);
}

bool TagManagementStore::isRefusedRename(const QString &from, const QString &to)
{
    return to.isEmpty() || TextKit::canonicallyEqual(to, from);
}

void TagManagementStore::report(const QString &message) const
{
    if (m_onError)
        m_onError(message);
}

QList<QDate> TagManagementStore::daysToWalk() const
{
    QList<QDate> days = m_dayStore.listAllDates();
    const QSet<QDate> repeating = m_dayStore.listRepeatingDays();
    days.removeIf([&repeating](const QDate &day) { return repeating.contains(day); });
    return days;
}

QList<Memo> TagManagementStore::loadMemos(const QDate &day) const
{
    // Every walk reads the days one by one: a quit ends it between two, each memo whole.
    CancellationError::throwIfRequested();
    try {
        return m_dayStore.listMemos(day);
    } catch (const std::exception &) {
        report(QStringLiteral("读取 ") + DateKit::dayText(day) + QStringLiteral(" 的笔记失败：")
               + ZaveloError::describe(std::current_exception()));
        return {};
    }
}

int TagManagementStore::countNotesWithTag(const QString &tag) const
{
    const TagTarget target(tag);
    int count = 0;
    for (const QDate &day : daysToWalk()) {
        for (const Memo &memo : loadMemos(day)) {
            if (isTrashedWithTag(memo, target))
                ++count;
        }
    }
    return count;
}

int TagManagementStore::countIndexedNotesWithTag(const QString &tag) const
{
    const QList<MemoEntry> entries = m_searchIndex.allMemoEntries();
    const QSet<QDate> repeating = m_dayStore.listRepeatingDays();
    const TagTarget target(tag);
    constexpr qsizetype blockSize = 4096;
    std::atomic<int> count = 0;
    WorkerPool::shared().forEach((entries.size() + blockSize - 1) / blockSize, [&](qsizetype block) {
        const qsizetype end = std::min(entries.size(), (block + 1) * blockSize);
        int found = 0;
        for (qsizetype i = block * blockSize; i < end; ++i) {
            const MemoEntry &entry = entries.at(i);
            if (!repeating.contains(entry.date) && isTrashedWithTag(entry.memo, target))
                ++found;
        }
        count += found;
    });
    return count;
}

void TagManagementStore::changeEveryMemo(const QString &failurePrefix, const MemoChange &change)
{
    const auto dropIndex = qScopeGuard([this] { m_searchIndex.rebuildIndex(); });
    for (const QDate &day : daysToWalk()) {
        for (const Memo &listed : loadMemos(day)) {
            const std::optional<Memo> changed = change(listed);
            if (!changed)
                continue;
            try {
                // Against the memo as listed: an edit saved since then is a conflict, and
                // that memo stays as its writer left it.
                m_dayStore.updateMemo(*changed, day, listed);
                ++m_changedMemos;
            } catch (const std::exception &) {
                report(failurePrefix + QString::number(listed.seqNumber) + QStringLiteral("条）：")
                       + ZaveloError::describe(std::current_exception()));
            }
        }
    }
}

void TagManagementStore::deleteTag(const QString &tag)
{
    const auto matchesTag = [&tag](const QString &candidate) { return tagMatches(candidate, tag); };
    changeEveryMemo(QStringLiteral("删除标签时更新笔记失败（第"), [&](const Memo &memo) -> std::optional<Memo> {
        if (!anyStoredTagMatches(memo, tag) && !anyInlineTagMatches(memo.body, tag))
            return std::nullopt;
        Memo changed = memo;
        changed.tags.removeIf(matchesTag);
        changed.body = TextKit::trimSpacesAndTabs(removingInlineTags(memo.body, matchesTag));
        return changed;
    });
}

void TagManagementStore::deleteTagWithMemos(const QString &tag)
{
    const auto dropIndex = qScopeGuard([this] { m_searchIndex.rebuildIndex(); });
    const TagTarget target(tag);
    for (const QDate &day : daysToWalk()) {
        for (const Memo &memo : loadMemos(day)) {
            if (!isTrashedWithTag(memo, target))
                continue;
            try {
                m_dayStore.trashMemo(day, memo);
                ++m_changedMemos;
            } catch (const std::exception &) {
                // The memo stays in its day; the others still go.
                report(QStringLiteral("删除标签时移入废纸篓失败（第") + QString::number(memo.seqNumber)
                       + QStringLiteral("条）：") + ZaveloError::describe(std::current_exception()));
            }
        }
    }
}

void TagManagementStore::renameTag(const QString &from, const QString &to)
{
    if (isRefusedRename(from, to))
        return;
    const QString notesFrom = notesPrefix + from;
    const QString notesTo = notesPrefix + to;
    changeEveryMemo(QStringLiteral("重命名标签时更新笔记失败（第"), [&](const Memo &memo) -> std::optional<Memo> {
        if (!anyStoredTagMatches(memo, from) && !anyStoredTagMatches(memo, notesFrom))
            return std::nullopt;
        Memo changed = memo;
        QStringList tags;
        for (const QString &tag : memo.tags) {
            // The tag itself before a sub-tag: "备忘录/x" is both the notes form of "x" and a
            // sub-tag of "备忘录", and stays in the notes tree.
            if (TextKit::canonicallyEqual(tag, from))
                tags.append(to);
            else if (TextKit::canonicallyEqual(tag, notesFrom))
                tags.append(notesTo);
            else
                tags.append(remapped(tag, from, to).value_or(remapped(tag, notesFrom, notesTo).value_or(tag)));
        }
        changed.tags = TagUtilities::uniqueTags(tags);
        // Only the old name's own inline forms go; sub-tags stay written as they are.
        changed.body = removingInlineTags(memo.body, [&](const QString &tag) {
            return TextKit::canonicallyEqual(tag, from) || TextKit::canonicallyEqual(tag, notesFrom);
        });
        if (!changed.body.contains(QLatin1Char('#') + to) && !changed.body.contains(QLatin1Char('#') + notesTo))
            changed.body = TextKit::trimWhitespaceAndNewlines(changed.body);
        return changed;
    });
}

void TagManagementStore::mergeTag(const QString &from, const QString &typedInto)
{
    // A typed "#读书" or "读书/" would otherwise be stored as a tag the parser never reads.
    const QString into = cleanedPath(typedInto);
    if (isRefusedTarget(from, into))
        return;
    changeEveryMemo(QStringLiteral("合并标签时更新笔记失败（第"), [&](const Memo &memo) -> std::optional<Memo> {
        if (!anyStoredTagMatches(memo, from))
            return std::nullopt;
        Memo changed = memo;
        QStringList tags;
        for (const QString &tag : memo.tags)
            tags.append(remapped(tag, from, into).value_or(tag));
        changed.tags = TagUtilities::uniqueTags(tags);
        changed.body = removingInlineTags(memo.body, [&from](const QString &tag) { return tagMatches(tag, from); });
        return changed;
    });
}

QList<TagManagementStore::TagRow> TagManagementStore::loadAllTags() const
{
    return SidebarTagSummaryKit::userTags(m_searchIndex.allTags());
}

TagManagementStore::Summary TagManagementStore::sidebarNotesSummary() const
{
    return SidebarTagSummaryKit::notesSummary(m_searchIndex.allEntryTags());
}

TagManagementStore::Summary TagManagementStore::sidebarPersonalColumnSummary() const
{
    return SidebarTagSummaryKit::columnSummary(m_searchIndex.allEntryTags(), SidebarTagSummaryKit::personalColumnRoot);
}

TagManagementStore::Summary TagManagementStore::sidebarDedaoSummary() const
{
    return SidebarTagSummaryKit::columnSummary(m_searchIndex.allEntryTags(), SidebarTagSummaryKit::dedaoRoot);
}
