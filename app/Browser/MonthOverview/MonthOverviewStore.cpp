/*
 * Computes the statistics of one month from the full list of memos. compute() first narrows the
 * list to the month, since the helpers after it key everything by day of the month and would mix
 * months otherwise. Tags are gathered into trails, trails on fewer than two days are dropped,
 * roots that add nothing are left out, and the rest become sorted threads. No state is kept
 * between calls.
 */
#include "Browser/MonthOverview/MonthOverviewStore.h"

#include "Browser/MonthOverview/ReviewAnomalyDetector.h"
#include "Browser/MonthOverview/ReviewTextKit.h"
#include "Core/AttachmentNamingKit.h"
#include "Core/TextStats.h"

#include <QHash>
#include <algorithm>

namespace MonthOverviewStore {
namespace {

// What one call gathers for a tag before deciding whether it forms a thread.
struct TagTrail {
    QSet<int> days;
    // Holds each memo with the tag, while `entries` holds only those with a preview line;
    // coveredRoots() needs the full set.
    QSet<QString> entryIds;
    int firstDay = 0;
    int lastDay = 0;
    QList<ThreadEntry> entries;
};

QString entryIdOf(const Memo &memo, int day)
{
    return memo.memoId ? *memo.memoId : QStringLiteral("%1-%2").arg(day).arg(memo.seqNumber);
}

QString lastSegment(const QString &tag)
{
    // Without a slash lastIndexOf() gives -1, so the whole tag is returned.
    return tag.mid(tag.lastIndexOf(u'/') + 1);
}

// A tag written twice in one memo is still one memo of its thread.
QStringList distinctTags(const QStringList &tags)
{
    QStringList distinct;
    for (const QString &tag : tags) {
        // Tags that begin with an underscore never form a thread.
        if (!tag.startsWith(u'_') && !distinct.contains(tag))
            distinct.append(tag);
    }
    return distinct;
}

void countTotals(const QList<MemoEntry> &entries, MonthOverview &overview)
{
    for (const MemoEntry &entry : entries) {
        ++overview.dailyCounts[entry.date.day()];
        overview.totalWords += TextStats::meaningfulCount(entry.memo->body);
        overview.totalAttachments += int(entry.memo->attachments().size());
        for (const QString &name : entry.memo->attachments())
            overview.audioAttachments += AttachmentNamingKit::isAudioFile(name);
    }
    overview.totalMemos = int(entries.size());
    overview.totalDays = int(overview.dailyCounts.size());
}

QHash<QString, TagTrail> collectTags(const QList<MemoEntry> &entries)
{
    QHash<QString, TagTrail> trails;
    for (const MemoEntry &entry : entries) {
        const int day = entry.date.day();
        const QString id = entryIdOf(entry.memo, day);
        const QString preview = ReviewTextKit::previewLine(entry.memo->body);
        const bool hasRow = preview != QStringView(ReviewTextKit::noTextPlaceholder);
        for (const QString &tag : distinctTags(entry.memo->tags)) {
            TagTrail &trail = trails[tag];
            // The first day needs the empty check because its default 0 would win every minimum;
            // for the last day 0 is harmless. Days 12 and then 5 give 12 to 12, then 5 to 12. The
            // check must come before the day is inserted.
            trail.firstDay = trail.days.isEmpty() ? day : std::min(trail.firstDay, day);
            trail.lastDay = std::max(trail.lastDay, day);
            trail.days.insert(day);
            trail.entryIds.insert(id);
            if (hasRow)
                trail.entries.append({id, entry.date, day, entry.memo->time, entry.memo->seqNumber, preview});
        }
    }
    return trails;
}

// A root used only together with its recurring sub-tags says nothing of its own.
QSet<QString> coveredRoots(const QHash<QString, TagTrail> &recurring)
{
    QHash<QString, QSet<QString>> covered;
    for (auto it = recurring.cbegin(); it != recurring.cend(); ++it) {
        // Only the part before the first slash counts as root: "a/b/c" is credited to "a", not to
        // "a/b".
        const qsizetype slash = it.key().indexOf(u'/');
        if (slash < 0)
            continue;
        const QString root = it.key().left(slash);
        if (recurring.contains(root))
            covered[root].unite(it->entryIds);
    }
    QSet<QString> excluded;
    for (auto it = covered.cbegin(); it != covered.cend(); ++it) {
        const QSet<QString> &ids = recurring.value(it.key()).entryIds;
        // With the root on memos 1 to 4, one sub-tag on 1 and 2 and another on 3 and 4, the root
        // is left out. A fifth memo carrying the root alone keeps it.
        if (!ids.isEmpty() && it->contains(ids))
            excluded.insert(it.key());
    }
    return excluded;
}

QList<TagThread> threadsOf(const QList<MemoEntry> &entries)
{
    QHash<QString, TagTrail> recurring = collectTags(entries);
    // Done before coveredRoots(), so a sub-tag seen on a single day, which gets no thread, cannot
    // hide its root.
    recurring.removeIf([](const auto &item) { return item.value().days.size() < 2; });
    const QSet<QString> excluded = coveredRoots(recurring);

    QList<TagThread> threads;
    for (auto it = recurring.begin(); it != recurring.end(); ++it) {
        if (excluded.contains(it.key()))
            continue;
        QList<ThreadEntry> rows = std::move(it->entries);
        // Compares days only; being stable, it leaves memos of one day in the order of the input.
        std::stable_sort(rows.begin(), rows.end(),
                         [](const ThreadEntry &a, const ThreadEntry &b) { return a.day > b.day; });
        // Braced initialisers are evaluated from left to right, so the size is read before the
        // rows are moved away.
        threads.append(
            {it.key(), lastSegment(it.key()), it->days, it->firstDay, it->lastDay, int(rows.size()), std::move(rows)});
    }
    std::sort(threads.begin(), threads.end(), [](const TagThread &a, const TagThread &b) {
        if (a.dayCount() != b.dayCount())
            return a.dayCount() > b.dayCount();
        if (a.count != b.count)
            return a.count > b.count;
        // Tags are unique here, so this last comparison settles every tie and the arbitrary order
        // of the hash never shows.
        return a.tag < b.tag;
    });
    return threads;
}

} // namespace

MonthOverview compute(int year, int month, const QList<MemoEntry> &entries)
{
    QList<MemoEntry> inMonth;
    for (const MemoEntry &entry : entries) {
        // Only the date decides, so the totals can include memos that the month's export leaves
        // out.
        if (entry.date.isValid() && entry.date.year() == year && entry.date.month() == month)
            inMonth.append(entry);
    }
    MonthOverview overview;
    overview.year = year;
    overview.month = month;
    countTotals(inMonth, overview);
    overview.threads = threadsOf(inMonth);
    overview.anomalies = ReviewAnomalyDetector::detect(inMonth);
    return overview;
}

} // namespace MonthOverviewStore
