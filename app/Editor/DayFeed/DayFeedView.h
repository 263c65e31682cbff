#pragma once

#include "Editor/Card/MemoCardWidget.h"
#include "Editor/DayFeed/DayFeedComposerBinding.h"
#include "Editor/DayFeed/DayFeedController.h"
#include "Editor/DayFeed/DayFeedSeams.h"

#include <QPixmap>
#include <QWidget>
#include <memory>
#include <optional>

class BatchToolbar;
class EmptyFeedView;
class MemoFeedView;
class QStackedWidget;
class SaveFileChooser;

// The window's day feed column: the composer on top and, below it, the memo feed
// or, while the timeline holds no memo, the empty state; the batch toolbar floats over the
// bottom in batch selection. Browse mode hides the composer; focus writing mode hides the
// feed. While a memo is being submitted nothing in it reacts.
//
// It lives as long as the window content. The first showing loads all memos; every showing
// restores the composer's draft, every hiding writes it. When the window's column turns to
// another page the feed comes back as a new one starts (leftForAnotherPage()), while the
// composer's content, a send, a recording or an AI action under way stay as they are.
class DayFeedView : public QWidget {
    Q_OBJECT
public:
    struct Setup {
        DayFeedController::Setup controller;
        // The card of each memo; the plain stand-in card when none.
        MemoCardFactory cardFactory;
        // The version history of a memo; without it cards offer no history.
        DayFeedSeams::VersionSheetFactory versionSheet;
        // The delete confirmation; a window-modal message box when none.
        DayFeedSeams::Confirm confirm;
        // Where the export asks for its file; SaveFileChooser::shared() when none.
        SaveFileChooser *saveChooser = nullptr;
        // The composer's seams, background work, file picker and clock.
        DayFeedComposerBinding::Setup composer;
    };

    explicit DayFeedView(Setup setup, QWidget *parent = nullptr);
    ~DayFeedView() override;

    DayFeedController &controller() { return *m_controller; }
    // The row key of a memo the window asks to bring into view (its targetMemoKey).
    void setExternalTargetKey(const std::optional<QString> &rowKey);
    // The display settings changed: cards and composer take the new ones.
    void displayConfigChanged();
    // The window's column shows another page: browse mode, focus writing, the batch
    // selection and the composer's dragged height go back to how a new feed starts, and its
    // next showing loads all memos again and shows them from the top.
    void leftForAnotherPage();

    QWidget *composerRegion() const { return m_composerRegion; }
    ComposerModel &composerModel() const { return m_composer->model(); }
    ComposerView *composer() const { return m_composer->view(); }
    MemoFeedView *feed() const { return m_feed; }
    EmptyFeedView *emptyState() const { return m_empty; }
    BatchToolbar *batchToolbar() const { return m_toolbar; }

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void beginModeTransition();
    void beginBatchTransition();
    void applyMode();
    void applyContent();
    void applyBatch();
    void placeToolbar();
    void confirmDelete();
    void showVersionHistory(const Memo &memo, const QDate &day);

    Setup m_setup;
    std::unique_ptr<DayFeedController> m_controller;
    QWidget *m_composerRegion;
    QStackedWidget *m_lower;
    MemoFeedView *m_feed;
    EmptyFeedView *m_empty;
    BatchToolbar *m_toolbar;
    // The modes the widgets show, and the column's look before the batch toolbar came.
    bool m_shownBrowse = false;
    bool m_shownFocus = false;
    bool m_shownSelecting = false;
    QPixmap m_beforeToolbar;
    // After the controller: it goes first, with the composer's view.
    std::unique_ptr<DayFeedComposerBinding> m_composer;
};
