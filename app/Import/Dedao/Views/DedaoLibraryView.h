#pragma once

#include "Import/Dedao/DedaoLibraryModel.h"

#include <QList>
#include <QMessageBox>
#include <QPointer>
#include <QWidget>

class DedaoChip;
class DedaoLibraryListModel;
class DSButton;
class MarkdownTextView;
class QLabel;
class QLineEdit;
class QListView;
class SidewaysScrollArea;
class QStackedWidget;
class QToolButton;
class QHBoxLayout;

// The notes library page: header (title, summary, search, reload), the chip bar and the
// list on the left, the selected memo rendered on the right, and the move to the trash
// behind a confirmation. A thin view over DedaoLibraryModel; each time it is shown it
// starts afresh and loads.
class DedaoLibraryView : public QWidget {
    Q_OBJECT
public:
    static constexpr int listWidth = 380;

    // Takes ownership of `model`.
    DedaoLibraryView(DedaoLibraryModel *model, double bodyFontSize, QWidget *parent = nullptr);

    DedaoLibraryModel &model() { return *m_model; }
    // The base size the shown body is rendered at (the feed's body size).
    void setBodyFontSize(double points);
    QLabel *summaryLabel() const { return m_summary; }
    QLineEdit *searchField() const { return m_search; }
    QToolButton *reloadButton() const { return m_reload; }
    QList<DedaoChip *> chips() const { return m_chips; }
    QListView *listView() const { return m_list; }
    bool showsEmptyState() const;
    bool showsLoadingPlaceholder() const;
    bool showsDetail() const;
    MarkdownTextView *detailBody() const { return m_body; }
    QLabel *detailTags() const { return m_detailTags; }
    DSButton *deleteButton() const { return m_delete; }
    // The open confirmation of a deletion, if any.
    QMessageBox *deleteConfirmation() const { return m_confirmation; }

protected:
    void showEvent(QShowEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QWidget *buildHeader();
    QWidget *buildEmptyState();
    QWidget *buildSplit();
    QWidget *buildDetail();
    void refreshContent();
    void refreshChips();
    void refreshDetail();
    void selectionMoved();
    void askDelete();

    DedaoLibraryModel *m_model;
    double m_bodyFontSize;
    DedaoLibraryListModel *m_rows = nullptr;
    QLabel *m_summary = nullptr;
    QLineEdit *m_search = nullptr;
    QToolButton *m_clearSearch = nullptr;
    QToolButton *m_reload = nullptr;
    QStackedWidget *m_content = nullptr;
    QWidget *m_empty = nullptr;
    QWidget *m_split = nullptr;
    SidewaysScrollArea *m_chipArea = nullptr;
    QHBoxLayout *m_chipRow = nullptr;
    QList<DedaoChip *> m_chips;
    QStackedWidget *m_listStack = nullptr;
    QWidget *m_loading = nullptr;
    QListView *m_list = nullptr;
    QStackedWidget *m_detailStack = nullptr;
    QWidget *m_detailEmpty = nullptr;
    QWidget *m_detail = nullptr;
    QLabel *m_detailDate = nullptr;
    QLabel *m_detailTags = nullptr;
    QLabel *m_imageOnlyNotice = nullptr;
    DSButton *m_delete = nullptr;
    MarkdownTextView *m_body = nullptr;
    QPointer<QMessageBox> m_confirmation;
    QString m_chipSignature;
};
