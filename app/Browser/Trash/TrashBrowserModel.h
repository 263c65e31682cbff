#pragma once

#include "Browser/Trash/TrashBrowserChoices.h"
#include "Browser/Trash/TrashSearchText.h"
#include "Core/Storage/DayStore.h"

#include <QDate>
#include <QDateTime>
#include <QFuture>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

class DayViewModel;
class WorkExecutor;

// The trash browser's state and what it derives from the day view model's trash: the
// search, its mode and the order, the selection, the date range, the pending permanent
// deletion, and the listed entries (flat and by day). It changes nothing on disk itself:
// every change is a trash operation queued on the view model.
//
// The listing is recomputed when the trash, the search, its mode or the order changes,
// never while drawing; the folded texts the search compares are made once per trash list.
// Emptying the trash and deleting a date range are mass deletions: they first make a
// safety backup and do not start when it fails.
class TrashBrowserModel : public QObject {
    Q_OBJECT
public:
    using SearchMode = TrashBrowserChoices::SearchMode;
    using SortOrder = TrashBrowserChoices::SortOrder;
    using Entry = DayStore::TrashEntry;

    // What the content area shows.
    enum class Content { loading, empty, grouped, flat };

    struct DayGroup {
        QDate day;
        QList<Entry> entries;
    };

    // Backs the data root up off the main thread before the named operation; the future
    // fails with the user's text of why. Without one, mass deletions start at once.
    using SafetyBackup = std::function<QFuture<void>(const QString &operation)>;

    struct Setup {
        DayViewModel *viewModel = nullptr;
        SafetyBackup backup;
        std::function<QDateTime()> now = &QDateTime::currentDateTime;
        // Where the listing (search, order, days) is made, one query after another: the
        // window's serial queue; none: at once on the calling thread.
        std::shared_ptr<WorkExecutor> listing;
    };

    // The folded texts of one entry, made once per trash list, each when a search first
    // needs it (a tag search never folds the bodies).
    struct Folded {
        std::optional<TrashSearchText> body;
        std::optional<QList<TrashSearchText>> tags;
    };
    using FoldedTexts = QHash<QString, Folded>;

    explicit TrashBrowserModel(Setup setup, QObject *parent = nullptr);

    // Back to the state of a newly opened trash: no search, tag-only, newest deletion
    // first, nothing selected, the last 30 days as the range, nothing pending.
    void reset();

    // The whole trash.
    const QList<Entry> &trashEntries() const;
    qsizetype trashCount() const { return trashEntries().size(); }
    // A trash operation or a safety backup runs: the screen takes no requests.
    bool isBusy() const;
    Content content() const;

    const QString &searchText() const { return m_searchText; }
    void setSearchText(const QString &text);
    SearchMode searchMode() const { return m_searchMode; }
    void setSearchMode(SearchMode mode);
    SortOrder sortOrder() const { return m_sortOrder; }
    void setSortOrder(SortOrder order);
    QString searchPlaceholder() const;
    // The query as the search compares it (see TrashSearchText).
    const QString &foldedQuery() const { return m_foldedQuery; }

    // The entries the search keeps, in the chosen order, and the same by day, newest day first.
    const QList<Entry> &filteredEntries() const { return m_filtered; }
    const QList<DayGroup> &groupedEntries() const { return m_grouped; }

    // Selection.
    const QSet<QString> &selectedIds() const { return m_selected; }
    bool isSelected(const QString &id) const { return m_selected.contains(id); }
    void toggleSelected(const QString &id);
    // Every listed entry is selected (and there is one).
    bool allListedSelected() const;
    // Deselects the listed entries when all are selected, else selects them all.
    void toggleSelectAllListed();
    void selectDay(const QDate &day);
    void selectNone();

    // Actions.
    void restoreSelected();
    void requestDeleteSelected();
    void restoreEntry(const Entry &entry);
    void requestDeleteEntry(const Entry &entry);

    // The permanent deletion waiting for its confirmation.
    const QList<Entry> &pendingDelete() const { return m_pendingDelete; }
    QString deleteQuestion() const;
    void confirmDelete();
    void cancelDelete();

    QString emptyQuestion() const;
    void confirmEmpty();

    // Deletion by date range; only the days count, both inclusive.
    const QDate &rangeStart() const { return m_rangeStart; }
    const QDate &rangeEnd() const { return m_rangeEnd; }
    void setRange(const QDate &start, const QDate &end);
    QList<Entry> entriesInRange() const;
    QString rangeCountText() const;
    // Hands the range's entries to the deletion confirmation; nothing when there are none.
    void requestDeleteRange();

Q_SIGNALS:
    // The listing, the trash count, the content or the busy state changed.
    void listingChanged();
    void selectionChanged();
    void searchChanged();
    // A permanent deletion waits for the user's answer (deleteQuestion()).
    void deleteConfirmationRequested();

private:
    // What one listing is made from, and what it gives.
    struct Query {
        QList<Entry> entries;
        QString searchText;
        QString foldedQuery;
        SearchMode mode = SearchMode::tagOnly;
        SortOrder order = SortOrder::deleteTime;
        std::shared_ptr<FoldedTexts> folds;
    };
    struct Listing {
        QList<Entry> filtered;
        QList<DayGroup> grouped;
        bool searched = false;
        SortOrder order = SortOrder::deleteTime;
    };
    static Listing listingOf(const Query &query);

    void trashChanged();
    void recompute();
    void apply(Listing listing);
    QList<Entry> collectSelected() const;
    // Runs `action` once the safety backup succeeded; reports the failure otherwise.
    void afterSafetyBackup(const QString &operation, std::function<void()> action);
    void setBackingUp(bool backingUp);

    Setup m_setup;
    QPointer<DayViewModel> m_viewModel;
    QString m_searchText;
    QString m_foldedQuery;
    SearchMode m_searchMode = SearchMode::tagOnly;
    SortOrder m_sortOrder = SortOrder::deleteTime;
    QSet<QString> m_selected;
    QDate m_rangeStart;
    QDate m_rangeEnd;
    QList<Entry> m_pendingDelete;
    bool m_pendingIsRange = false;
    bool m_backingUp = false;

    QList<Entry> m_filtered;
    QList<DayGroup> m_grouped;
    bool m_listed = false;
    // How the listing shown was made.
    bool m_listedSearch = false;
    SortOrder m_listedOrder = SortOrder::deleteTime;
    // Raised by every listing started; an older one's answer is dropped.
    quint64 m_listingGeneration = 0;
    std::shared_ptr<FoldedTexts> m_folds = std::make_shared<FoldedTexts>();
};
