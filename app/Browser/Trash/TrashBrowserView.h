#pragma once

#include "Browser/Trash/TrashBrowserModel.h"
#include "Browser/Trash/TrashDateRangeSheet.h"

#include <QMessageBox>
#include <QPointer>
#include <QWidget>

class DSButton;
class DSSpinner;
class QButtonGroup;
class QComboBox;
class QLabel;
class QLineEdit;
class QStackedWidget;
class TrashListView;

// The trash screen of the main window: the header with the trash count and the actions
// on the selection, the date range and the whole trash; the search bar; and the loading
// state, the empty state or the list. Confirmations are window-modal message boxes. Each
// time the page shows, the browser starts afresh (the window keeps its pages).
class TrashBrowserView : public QWidget {
    Q_OBJECT
public:
    explicit TrashBrowserView(TrashBrowserModel::Setup setup, QWidget *parent = nullptr);

    TrashBrowserModel &model() { return m_model; }
    TrashListView *list() const { return m_list; }
    QLabel *badge() const { return m_badge; }
    QLabel *busyLabel() const { return m_busy; }
    DSSpinner *busySpinner() const { return m_busySpinner; }
    DSSpinner *loadingSpinner() const { return m_loadingSpinner; }
    DSButton *restoreSelectedButton() const { return m_restoreSelected; }
    DSButton *deleteSelectedButton() const { return m_deleteSelected; }
    DSButton *selectNoneButton() const { return m_selectNone; }
    DSButton *dateRangeButton() const { return m_dateRange; }
    DSButton *emptyButton() const { return m_empty; }
    QWidget *searchBar() const { return m_searchBar; }
    QLineEdit *searchField() const { return m_searchField; }
    DSButton *clearSearchButton() const { return m_clearSearch; }
    QButtonGroup *searchModes() const { return m_modes; }
    QComboBox *sortPicker() const { return m_sort; }
    QStackedWidget *content() const { return m_content; }
    QLabel *emptyTitle() const { return m_emptyTitle; }
    QLabel *emptyLine() const { return m_emptyLine; }
    // The confirmation or sheet now open, if any.
    QMessageBox *confirmation() const { return m_confirmation; }
    TrashDateRangeSheet *dateRangeSheet() const { return m_sheet; }

protected:
    void showEvent(QShowEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QWidget *buildHeader();
    QWidget *buildSearchBar();
    QWidget *buildEmptyState();
    void refreshListing();
    void refreshSelection();
    void refreshSearch();
    void askEmpty();
    void askDelete();
    void openDateRange();
    // A window-modal box with a destructive `confirmText` and "取消".
    QMessageBox *confirm(const QString &title, const QString &message, const QString &confirmText,
                         std::function<void()> onConfirm, std::function<void()> onCancel);

    TrashBrowserModel m_model;
    QWidget *m_header = nullptr;
    QLabel *m_badge = nullptr;
    QWidget *m_busyRow = nullptr;
    DSSpinner *m_busySpinner = nullptr;
    QLabel *m_busy = nullptr;
    QWidget *m_selectionActions = nullptr;
    DSButton *m_restoreSelected = nullptr;
    DSButton *m_deleteSelected = nullptr;
    DSButton *m_selectNone = nullptr;
    DSButton *m_dateRange = nullptr;
    DSButton *m_empty = nullptr;
    QWidget *m_searchBar = nullptr;
    QWidget *m_searchDivider = nullptr;
    QButtonGroup *m_modes = nullptr;
    QLineEdit *m_searchField = nullptr;
    DSButton *m_clearSearch = nullptr;
    QComboBox *m_sort = nullptr;
    QStackedWidget *m_content = nullptr;
    QWidget *m_loading = nullptr;
    DSSpinner *m_loadingSpinner = nullptr;
    QWidget *m_emptyState = nullptr;
    QLabel *m_emptyIcon = nullptr;
    QLabel *m_emptyTitle = nullptr;
    QLabel *m_emptyLine = nullptr;
    TrashListView *m_list = nullptr;
    QPointer<QMessageBox> m_confirmation;
    QPointer<TrashDateRangeSheet> m_sheet;
};
