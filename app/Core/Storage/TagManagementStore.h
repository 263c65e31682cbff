#pragma once

#include "Core/Storage/DayStore.h"
#include "Core/Storage/SidebarTagSummaryKit.h"

#include <QString>
#include <functional>

class SearchIndex;

// One tag changed across every memo of the data root: renamed, merged into another,
// removed from the memos, or taken to the trash with its memos; and the sidebar's tag
// lists. A tag is a "/"-separated path and every change covers its sub-tags: a tag
// matches a target when it equals it or continues it after a "/" ("a" covers "a/b", not
// "ab"; case-sensitive, canonically equal texts equal, nothing trimmed).
//
// Changes walk every memo of every day (oldest day first) and write each changed memo on
// its own through the checked update, against the memo as it was listed: a memo edited
// meanwhile is reported and left alone. Each memo file is met once: a day that shows,
// through a link, a folder another day shows first (DayStore::listRepeatingDays()) is
// left out of every walk and count, as its memos are that day's files. Failures reach only the error handler, one
// message per unreadable day or failed memo. Every change ends by dropping the search
// index, so all views rebuild from the files. A quit ends a walk between two days with
// CancellationError; the memos written before it stay changed.
class TagManagementStore {
public:
    using TagRow = SidebarTagSummaryKit::TagRow;
    using Summary = SidebarTagSummaryKit::Summary;
    using ErrorHandler = std::function<void(const QString &message)>;

    // `searchIndex` must outlive the store.
    TagManagementStore(DayStore dayStore, SearchIndex &searchIndex);

    // Called on the thread running the operation; without one, failures are dropped.
    void setOnError(ErrorHandler onError) { m_onError = std::move(onError); }

    static bool tagMatches(const QString &tag, const QString &target);
    // A typed tag path made storable: split at "/", each level trimmed of white space and
    // stripped of "#", empty levels dropped ("#读书/" and " a//x " give "读书" and "a/x").
    static QString cleanedPath(const QString &typed);
    // Whether merging `from` into `to` is refused: an empty target, the tag itself or one
    // of its own sub-tags (the source's tree would be merged into a part of itself).
    static bool isRefusedTarget(const QString &from, const QString &to);
    // Whether renaming `from` to `to` is refused: an empty or the same path. A path under
    // the tag itself is a rename like any other ("a" to "a/old" moves "a/x" to "a/old/x").
    static bool isRefusedRename(const QString &from, const QString &to);

    // The memos deleteTagWithMemos() would take to the trash: those with a stored tag that
    // matches, or, unless the tag is a reserved marker ("_..."), an inline tag that does.
    int countNotesWithTag(const QString &tag) const;
    // The same count over the search index's memos (loaded when it is not), in parallel
    // blocks: once the index is loaded no memo file is read, only the root listed for the
    // days that repeat another's folder. Call it off the main thread.
    int countIndexedNotesWithTag(const QString &tag) const;
    // Removes the tag and its sub-tags from the stored tags and the inline tags of every
    // memo that carries one of them; the body is trimmed of spaces and tabs.
    void deleteTag(const QString &tag);
    // Moves every memo countNotesWithTag() counts to the trash; each memo that stays
    // (and each unreadable day) is reported.
    void deleteTagWithMemos(const QString &tag);
    // Renames the tag and its sub-tags in the stored tags, also under "备忘录/", and
    // removes the old name's own inline form from the body. A refused rename changes
    // nothing.
    void renameTag(const QString &from, const QString &to);
    // Maps the source and its sub-tags onto the target, cleaned with cleanedPath(), in the
    // stored tags and removes the source's inline tags from the body. A refused target
    // changes nothing.
    void mergeTag(const QString &from, const QString &into);
    // How many memos this store's operations have written or moved to the trash.
    int changedMemos() const { return m_changedMemos; }

    // The sidebar's lists, from the search index alone (loaded when it is not).
    QList<TagRow> loadAllTags() const;
    Summary sidebarNotesSummary() const;
    Summary sidebarPersonalColumnSummary() const;
    Summary sidebarDedaoSummary() const;

private:
    // The memo as it should become, or nothing when the operation leaves it alone.
    using MemoChange = std::function<std::optional<Memo>(const Memo &memo)>;

    // Applies `change` to every memo and writes each changed one against the memo as
    // listed; a failure is reported with `failurePrefix`. Drops the index at the end.
    void changeEveryMemo(const QString &failurePrefix, const MemoChange &change);
    // The days every walk goes through, oldest first: each day folder once.
    QList<QDate> daysToWalk() const;
    // The day's memos; an unreadable day is reported and counts as empty.
    QList<Memo> loadMemos(const QDate &day) const;
    void report(const QString &message) const;

    DayStore m_dayStore;
    SearchIndex &m_searchIndex;
    ErrorHandler m_onError;
    int m_changedMemos = 0;
};
