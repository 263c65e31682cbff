#pragma once

#include "Browser/VersionHistory/VersionHistoryModel.h"

#include <QDialog>
#include <QMessageBox>
#include <QPointer>
#include <functional>

class DSButton;
class DSSpinner;
class QLabel;
class QListWidget;
class QSplitter;
class QStackedWidget;
class QVBoxLayout;
class VersionPreviewText;

// The version history of one memo: the versions beside a preview of the chosen one in a
// splitter, or, without versions, the memo's current text; "恢复此版本" and "清空历史"
// after a confirmation. A spinner stands in while the versions are read; buttons are
// disabled while a job of the model runs. A successful restore calls `onRestore` with the
// memo's day, also when the sheet was closed while it ran, and closes the sheet.
class VersionHistorySheet : public QDialog {
    Q_OBJECT
public:
    using OnRestore = VersionHistoryModel::OnRestored;

    // Without a valid day the sheet says it cannot find the history.
    VersionHistorySheet(const VersionStore &store, const Memo &memo, const QDate &day, OnRestore onRestore,
                        QWidget *parent = nullptr);

    VersionHistoryModel &model() { return m_model; }
    QSplitter *splitter() const { return m_splitter; }
    QListWidget *versionList() const { return m_list; }
    QLabel *countLabel() const { return m_count; }
    QLabel *previewTitle() const { return m_previewTitle; }
    VersionPreviewText *previewBody() const { return m_previewBody; }
    QLabel *currentBody() const { return m_currentBody; }
    DSButton *clearButton() const { return m_clear; }
    DSButton *restoreButton() const { return m_restore; }
    DSButton *recheckButton() const { return m_recheck; }
    // The chip texts of the preview's tags.
    QStringList previewChips() const;
    QMessageBox *alert() const { return m_alert; }
    DSSpinner *loadingSpinner() const { return m_loadingSpinner; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *buildHeader();
    QWidget *buildEmptyState();
    QWidget *buildSplit();
    QWidget *buildNotFound();
    // The versions changed: everything.
    void refresh();
    void refreshBusy();
    void refreshList();
    // The row of the version at that index, built anew.
    void refreshRow(int index);
    // Every row's height for the list's width now.
    void fitRowsToListWidth();
    void refreshPreview();
    void askRestore();
    void askClear();
    QMessageBox *showAlert(const QString &title, const QString &message);

    VersionHistoryModel m_model;
    QStackedWidget *m_content = nullptr;
    QWidget *m_emptyState = nullptr;
    QWidget *m_versionsPage = nullptr;
    QWidget *m_loading = nullptr;
    DSSpinner *m_loadingSpinner = nullptr;
    QSplitter *m_splitter = nullptr;
    QListWidget *m_list = nullptr;
    QStackedWidget *m_previewPane = nullptr;
    QWidget *m_placeholder = nullptr;
    QWidget *m_preview = nullptr;
    QLabel *m_count = nullptr;
    QLabel *m_previewTitle = nullptr;
    QWidget *m_chips = nullptr;
    QVBoxLayout *m_previewColumn = nullptr;
    VersionPreviewText *m_previewBody = nullptr;
    QLabel *m_currentBody = nullptr;
    DSButton *m_clear = nullptr;
    DSButton *m_done = nullptr;
    DSButton *m_restore = nullptr;
    DSButton *m_recheck = nullptr;
    QPointer<QMessageBox> m_alert;
};
