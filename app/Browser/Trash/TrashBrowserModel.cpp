/*
 * Lists, searches and sorts the trash, tracks the selection, and takes deletions from request
 * through confirmation to the view model. Each change of search, order or trash contents makes a
 * self-contained query, listed at once or on a background queue; a queued result is applied only
 * if no newer query has followed. Entries to delete are held as pending until confirmed or
 * cancelled, and deleting a range or emptying the trash first waits for a backup where one is set
 * up. The entries stay with the view model, while the selection holds only their ids and survives
 * a new listing.
 */
#include "Browser/Trash/TrashBrowserModel.h"

#include "Core/Concurrency/Background.h"
#include "Core/Extensions/TextKit.h"
#include "Core/Extensions/ZaveloError.h"
#include "Editor/ViewModel/DayViewModel.h"

#include <algorithm>
#include <limits>
#include <map>

namespace {

constexpr qint64 defaultRangeSeconds = 2592000; // 30 days

// The first tag that does not begin with "_", else the empty text.
QString tagKey(const DayStore::TrashEntry &entry)
{
    // Normalised to NFC, so a composed and a decomposed spelling of the same tag sort as one.
    for (const QString &tag : entry.memo.tags) {
        if (!tag.startsWith(QLatin1Char('_')))
            return TextKit::nfc(tag);
    }
    return {};
}

// Code-point order, which UTF-16 order is not for characters beyond U+FFFF.
bool codePointLess(const QString &a, const QString &b)
{
    // U+1F600 begins with the UTF-16 unit D83D and would sort before U+FF5E, although its code
    // point is larger.
    const QList<uint> left = a.toUcs4();
    const QList<uint> right = b.toUcs4();
    return std::lexicographical_compare(left.cbegin(), left.cend(), right.cbegin(), right.cend());
}

const QList<DayStore::TrashEntry> &noEntries()
{
    // trashEntries() returns a reference, so the empty list must live on after the call.
    static const QList<DayStore::TrashEntry> none;
    return none;
}

} // namespace

TrashBrowserModel::TrashBrowserModel(Setup setup, QObject *parent)
    : QObject(parent), m_setup(std::move(setup)), m_viewModel(m_setup.viewModel)
{
    // Without a view model the trash reads as empty, and restore and delete requests reach nobody.
    if (m_viewModel) {
        connect(m_viewModel, &DayViewModel::trashEntriesChanged, this, &TrashBrowserModel::trashChanged);
        connect(m_viewModel, &DayViewModel::isLoadingTrashChanged, this, &TrashBrowserModel::listingChanged);
        connect(m_viewModel, &DayViewModel::isPerformingTrashOperationChanged, this,
                &TrashBrowserModel::listingChanged);
    }
    reset();
}

void TrashBrowserModel::reset()
{
    const QDateTime now = m_setup.now();
    // The listing depends on the search and the order alone: a trash opened as it was left
    // (every opening right after the first) is not listed again.
    const bool relist = !m_listed || !m_searchText.isEmpty() || m_searchMode != SearchMode::tagOnly
        || m_sortOrder != SortOrder::deleteTime;
    // Whether to list again was decided above, from the old values; clearing them earlier would
    // make every reset look unchanged.
    m_searchText.clear();
    m_foldedQuery.clear();
    m_searchMode = SearchMode::tagOnly;
    m_sortOrder = SortOrder::deleteTime;
    m_selected.clear();
    // The range covers today and the 30 days before it: on 31 March it starts at 1 March.
    m_rangeStart = now.addSecs(-defaultRangeSeconds).date();
    m_rangeEnd = now.date();
    m_pendingDelete.clear();
    m_pendingIsRange = false;
    if (relist)
        recompute();
    // Sent even when nothing is listed again, because the range, the selection and the pending
    // deletion have been reset too.
    Q_EMIT searchChanged();
    Q_EMIT selectionChanged();
}

const QList<DayStore::TrashEntry> &TrashBrowserModel::trashEntries() const
{
    return m_viewModel ? m_viewModel->trashEntries() : noEntries();
}

bool TrashBrowserModel::isBusy() const
{
    // Two separate sources: the backup run from here and the view model's own operation. A change
    // in either is announced through listingChanged().
    return m_backingUp || (m_viewModel && m_viewModel->isPerformingTrashOperation());
}

TrashBrowserModel::Content TrashBrowserModel::content() const
{
    // Loading shows in two cases: the view model is reading and has no entries yet, or entries
    // exist but their first listing has not arrived. A reload over existing entries keeps the old
    // listing visible.
    if ((m_viewModel && m_viewModel->isLoadingTrash() && trashEntries().isEmpty())
        || (!m_listed && !trashEntries().isEmpty()))
        return Content::loading;
    if (m_filtered.isEmpty())
        return Content::empty;
    // As the listing shown was made, which a newer query may not have replaced yet.
    if (!m_listedSearch && m_listedOrder == SortOrder::originalDate)
        return Content::grouped;
    return Content::flat;
}

void TrashBrowserModel::setSearchText(const QString &text)
{
    if (text == m_searchText)
        return;
    m_searchText = text;
    // Folded once per change of text, not once per entry searched.
    m_foldedQuery = TrashSearchText::foldedQuery(text);
    recompute();
    Q_EMIT searchChanged();
}

void TrashBrowserModel::setSearchMode(SearchMode mode)
{
    if (mode == m_searchMode)
        return;
    m_searchMode = mode;
    recompute();
    Q_EMIT searchChanged();
}

void TrashBrowserModel::setSortOrder(SortOrder order)
{
    if (order == m_sortOrder)
        return;
    m_sortOrder = order;
    recompute();
    Q_EMIT searchChanged();
}

QString TrashBrowserModel::searchPlaceholder() const
{
    return m_searchMode == SearchMode::tagOnly ? QStringLiteral("按标签搜索...") : QStringLiteral("搜索正文/标签...");
}

// Folded texts are found by entry id, so a table kept across a change of the trash could answer
// with text the entry no longer has.
void TrashBrowserModel::trashChanged()
{
    // A job still folding the old trash keeps its own table.
    m_folds = std::make_shared<FoldedTexts>();
    recompute();
}

namespace {

// Whether the entry holds the folded query: in its tags, and in full-text mode in its body;
// folds each text the first time a search needs it.
bool matches(const DayStore::TrashEntry &entry, const QString &foldedQuery, TrashBrowserModel::SearchMode mode,
             TrashBrowserModel::FoldedTexts &folds)
{
    // Creates an empty record on first sight. Its unset optionals mean "not folded yet", which
    // differs from a folded text that is empty.
    TrashBrowserModel::Folded &folded = folds[entry.id()];
    // The body is tried first in this mode; a hit there leaves the tags unfolded.
    if (mode == TrashBrowserModel::SearchMode::fullText) {
        if (!folded.body)
            folded.body = TrashSearchText(entry.memo.body);
        if (folded.body->contains(foldedQuery))
            return true;
    }
    if (!folded.tags) {
        folded.tags.emplace();
        for (const QString &tag : entry.memo.tags)
            folded.tags->append(TrashSearchText(tag));
    }
    return std::any_of(folded.tags->cbegin(), folded.tags->cend(),
                       [&foldedQuery](const TrashSearchText &tag) { return tag.contains(foldedQuery); });
}

} // namespace

// Static, with all its input in the query, so it can run off the model's thread without touching
// the model's members.
TrashBrowserModel::Listing TrashBrowserModel::listingOf(const Query &query)
{
    QList<Entry> kept;
    for (const Entry &entry : query.entries) {
        // With no search text every entry stays and nothing is folded.
        if (query.searchText.isEmpty() || matches(entry, query.foldedQuery, query.mode, *query.folds))
            kept.append(entry);
    }

    switch (query.order) {
    case SortOrder::deleteTime: {
        // Newest deletion first; an entry without a time (none read from disk) last. Each
        // time is turned into a number once, not at every comparison.
        QList<std::pair<qint64, Entry>> keyed;
        keyed.reserve(kept.size());
        for (Entry &entry : kept)
            keyed.append(
                {entry.trashedAt.isValid() ? entry.trashedAt.toMSecsSinceEpoch() : std::numeric_limits<qint64>::min(),
                 std::move(entry)});
        // Stable, so entries deleted at the same moment keep their order from the trash.
        std::stable_sort(keyed.begin(), keyed.end(), [](const auto &a, const auto &b) { return a.first > b.first; });
        kept.clear();
        for (auto &[key, entry] : keyed)
            kept.append(std::move(entry));
        break;
    }
    case SortOrder::originalDate:
        std::stable_sort(kept.begin(), kept.end(),
                         [](const Entry &a, const Entry &b) { return a.originalDate > b.originalDate; });
        break;
    case SortOrder::tag: {
        QList<std::pair<QString, Entry>> keyed;
        keyed.reserve(kept.size());
        // Both values stand in one braced list, evaluated from left to right, so the key is taken
        // while the entry is still whole.
        for (Entry &entry : kept)
            keyed.append({tagKey(entry), std::move(entry)});
        // Entries without a usable tag have the empty key and come first.
        std::stable_sort(keyed.begin(), keyed.end(),
                         [](const auto &a, const auto &b) { return codePointLess(a.first, b.first); });
        kept.clear();
        for (auto &[key, entry] : keyed)
            kept.append(std::move(entry));
        break;
    }
    }

    Listing listing;
    // The descending map puts the newest day first, and each day keeps the order of the sorted
    // list. Entries of 3, 5 and 3 May give a group for the 5th with one entry, then one for the
    // 3rd with two.
    std::map<QDate, QList<Entry>, std::greater<>> byDay;
    for (const Entry &entry : kept)
        byDay[entry.originalDate].append(entry);
    for (auto &[day, entries] : byDay)
        listing.grouped.append(DayGroup{day, std::move(entries)});
    listing.filtered = std::move(kept);
    // Search state and order travel with the result, so content() describes the listing on show
    // and not the query still under way.
    listing.searched = !query.searchText.isEmpty();
    listing.order = query.order;
    return listing;
}

void TrashBrowserModel::recompute()
{
    // The query takes its own copies, so later edits to the model do not reach a job already
    // queued; only the folded texts are shared.
    Query query;
    query.entries = trashEntries();
    query.searchText = m_searchText;
    query.foldedQuery = m_foldedQuery;
    query.mode = m_searchMode;
    query.order = m_sortOrder;
    query.folds = m_folds;
    if (!m_setup.listing) {
        apply(listingOf(query));
        return;
    }
    // The newest query's listing is the one shown; the queue lists one query at a time, so
    // the folded texts are only ever touched by one job.
    const quint64 generation = ++m_listingGeneration;
    Background::runThen(
        *m_setup.listing, this, [query] { return listingOf(query); },
        [this, generation](QFuture<Listing> listed) {
            // If "a" and then "ab" are typed quickly, they get generations 1 and 2; the listing
            // for "a" finds the counter at 2 and is dropped.
            if (generation == m_listingGeneration)
                apply(listed.result());
        });
}

void TrashBrowserModel::apply(Listing listing)
{
    m_filtered = std::move(listing.filtered);
    m_grouped = std::move(listing.grouped);
    m_listedSearch = listing.searched;
    m_listedOrder = listing.order;
    // From here on content() no longer reports loading for want of a first listing. All fields are
    // set before the signal, so a slot reads one consistent listing.
    m_listed = true;
    Q_EMIT listingChanged();
}

void TrashBrowserModel::toggleSelected(const QString &id)
{
    // remove() tells whether the id was there, so a failed removal means it has to be added.
    if (!m_selected.remove(id))
        m_selected.insert(id);
    Q_EMIT selectionChanged();
}

bool TrashBrowserModel::allListedSelected() const
{
    // An empty listing needs its own test, since all_of() is true for no elements.
    return !m_filtered.isEmpty() && std::all_of(m_filtered.cbegin(), m_filtered.cend(), [this](const Entry &entry) {
        return m_selected.contains(entry.id());
    });
}

void TrashBrowserModel::toggleSelectAllListed()
{
    // Decided once before the loop, which itself changes the answer. With two of three listed
    // entries selected, the first call selects all three and the next deselects them. Selected
    // entries outside the listing are left alone.
    const bool deselect = allListedSelected();
    for (const Entry &entry : std::as_const(m_filtered)) {
        if (deselect)
            m_selected.remove(entry.id());
        else
            m_selected.insert(entry.id());
    }
    Q_EMIT selectionChanged();
}

void TrashBrowserModel::selectDay(const QDate &day)
{
    // Works on the groups of the current listing, so entries hidden by the search are not added;
    // what was already selected stays.
    for (const DayGroup &group : std::as_const(m_grouped)) {
        if (group.day != day)
            continue;
        for (const Entry &entry : group.entries)
            m_selected.insert(entry.id());
    }
    Q_EMIT selectionChanged();
}

void TrashBrowserModel::selectNone()
{
    m_selected.clear();
    Q_EMIT selectionChanged();
}

// The whole trash is searched, so entries the search hides count too.
QList<DayStore::TrashEntry> TrashBrowserModel::collectSelected() const
{
    QList<Entry> selected;
    // The result follows the order of the trash, and ids whose entries have left it drop out.
    for (const Entry &entry : trashEntries()) {
        if (m_selected.contains(entry.id()))
            selected.append(entry);
    }
    return selected;
}

void TrashBrowserModel::restoreSelected()
{
    // The entries are collected first, because clearing the selection would leave nothing to
    // restore.
    const QList<Entry> entries = collectSelected();
    m_selected.clear();
    Q_EMIT selectionChanged();
    if (m_viewModel)
        m_viewModel->batchRestoreTrash(entries);
}

void TrashBrowserModel::requestDeleteSelected()
{
    // Holds the entries themselves, so a change of selection while the question is open does not
    // alter what gets deleted. The selection stays until the deletion is confirmed.
    m_pendingDelete = collectSelected();
    m_pendingIsRange = false;
    Q_EMIT deleteConfirmationRequested();
}

void TrashBrowserModel::restoreEntry(const Entry &entry)
{
    m_selected.remove(entry.id());
    Q_EMIT selectionChanged();
    if (m_viewModel)
        m_viewModel->restoreFromTrash(entry);
}

void TrashBrowserModel::requestDeleteEntry(const Entry &entry)
{
    m_pendingDelete = {entry};
    m_pendingIsRange = false;
    Q_EMIT deleteConfirmationRequested();
}

QString TrashBrowserModel::deleteQuestion() const
{
    qsizetype attachments = 0;
    // Attachments are totalled over all pending entries; the question mentions them only when
    // there is at least one.
    for (const Entry &entry : m_pendingDelete)
        attachments += entry.memo.attachments().size();
    if (attachments > 0)
        return QStringLiteral("将永久删除 %1 条笔记（含 %2 个附件），此操作不可撤销。")
            .arg(m_pendingDelete.size())
            .arg(attachments);
    return QStringLiteral("将永久删除 %1 条笔记，此操作不可撤销。").arg(m_pendingDelete.size());
}

void TrashBrowserModel::confirmDelete()
{
    // Taking the pending entries out also empties the field, so a second confirmation finds
    // nothing left to delete.
    const QList<Entry> entries = std::exchange(m_pendingDelete, {});
    const bool isRange = std::exchange(m_pendingIsRange, false);
    for (const Entry &entry : entries)
        m_selected.remove(entry.id());
    Q_EMIT selectionChanged();
    // The deletion may run only after a backup, when the view model could be gone; the guarded
    // pointer is then null and the action does nothing.
    QPointer<DayViewModel> viewModel = m_viewModel;
    const auto remove = [viewModel, entries] {
        if (viewModel)
            viewModel->batchDeleteTrash(entries);
    };
    if (isRange)
        afterSafetyBackup(QStringLiteral("按日期范围删除"), remove);
    else
        remove();
}

void TrashBrowserModel::cancelDelete()
{
    m_pendingDelete.clear();
    m_pendingIsRange = false;
}

QString TrashBrowserModel::emptyQuestion() const
{
    return QStringLiteral("将永久删除回收站中的所有 %1 条笔记，此操作不可撤销。").arg(trashCount());
}

void TrashBrowserModel::confirmEmpty()
{
    m_selected.clear();
    Q_EMIT selectionChanged();
    QPointer<DayViewModel> viewModel = m_viewModel;
    // Carries no list of entries: emptyTrash() is called once the backup is done, whatever was
    // listed or selected before.
    afterSafetyBackup(QStringLiteral("清空回收站"), [viewModel] {
        if (viewModel)
            viewModel->emptyTrash();
    });
}

void TrashBrowserModel::setRange(const QDate &start, const QDate &end)
{
    m_rangeStart = start;
    m_rangeEnd = end;
}

QList<DayStore::TrashEntry> TrashBrowserModel::entriesInRange() const
{
    QList<Entry> inRange;
    for (const Entry &entry : trashEntries()) {
        // Goes by the note's original day, not its deletion, with both ends included: 1 to 3 May
        // takes in all three days. A start after the end matches nothing.
        if (entry.originalDate >= m_rangeStart && entry.originalDate <= m_rangeEnd)
            inRange.append(entry);
    }
    return inRange;
}

QString TrashBrowserModel::rangeCountText() const
{
    const qsizetype count = entriesInRange().size();
    return count == 0 ? QStringLiteral("该范围内没有笔记") : QStringLiteral("将删除 %1 条笔记").arg(count);
}

void TrashBrowserModel::requestDeleteRange()
{
    QList<Entry> entries = entriesInRange();
    if (entries.isEmpty())
        return;
    // The entries are fixed now, so moving the range afterwards does not change what the
    // confirmation deletes. The flag makes confirmDelete() back up first.
    m_pendingDelete = std::move(entries);
    m_pendingIsRange = true;
    Q_EMIT deleteConfirmationRequested();
}

void TrashBrowserModel::afterSafetyBackup(const QString &operation, std::function<void()> action)
{
    // With no backup set up, the action runs at once, before this call returns.
    if (!m_setup.backup) {
        action();
        return;
    }
    setBackingUp(true);
    QPointer<DayViewModel> viewModel = m_viewModel;
    // Taking the future itself as its argument lets the continuation run after a failed backup
    // too. With `this` as context it runs in the model's thread and is dropped if the model is
    // destroyed.
    m_setup.backup(operation).then(this, [this, viewModel, action = std::move(action)](QFuture<void> done) {
        // Cleared before the outcome is known, so a failed backup does not leave the model busy.
        setBackingUp(false);
        try {
            // The future has already finished, so this does not block; it rethrows the backup's
            // exception. The action is then skipped and the error reported, so nothing is deleted
            // without its backup.
            done.waitForFinished();
        } catch (...) {
            if (viewModel)
                viewModel->reportError(ZaveloError::describe(std::current_exception()));
            return;
        }
        action();
    });
}

void TrashBrowserModel::setBackingUp(bool backingUp)
{
    m_backingUp = backingUp;
    // isBusy() depends on this flag, and views learn of the change through the listing signal.
    Q_EMIT listingChanged();
}
