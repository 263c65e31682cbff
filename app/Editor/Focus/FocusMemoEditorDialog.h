#pragma once

#include "Editor/Card/FocusEditorPresenter.h"
#include "Editor/Card/RewriteChatPresenter.h"
#include "Editor/Focus/FocusEditorEnvironment.h"
#include "Editor/Focus/FocusSharePayload.h"

#include <QDialog>
#include <QPointer>

class FocusEditorPane;
class FocusEditorToolbar;
class FocusInspector;
class FocusMemoEditorModel;
class MemoCardSheet;
class MemoShareCard;
class QMessageBox;
class QScrollArea;
class QSplitter;
class ZoomableImageView;

// The focus editor's window: a window-modal dialog with the toolbar over a splitter of the
// editor or preview pane and the inspector, all thin over one FocusMemoEditorModel.
// Escape asks to cancel, Ctrl+Return saves and Ctrl+Q quits (asking first, as Escape does);
// while a save runs the content is disabled and the dialog does not close. Any close other than a save or a discard (the window's close
// button, the card closing it, quitting) writes the focus draft before it goes.
class FocusMemoEditorDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr QSize minimumDialogSize{1040, 720};
    static constexpr QSize idealDialogSize{1180, 780};

    // `rewrite` presents the AI rewrite sheet; without it (or without AI settings) the
    // inspector offers no AI entry.
    FocusMemoEditorDialog(const FocusEditorRequest &request, FocusEditorEnvironment environment,
                          RewriteChatPresenterFactory rewrite = {}, QWidget *parent = nullptr);
    ~FocusMemoEditorDialog() override;

    // The card's presenter: a dialog per request, with the environment `makeEnvironment`
    // gives at that moment.
    static FocusEditorPresenterFactory presenter(std::function<FocusEditorEnvironment()> makeEnvironment,
                                                 RewriteChatPresenterFactory rewrite = {});

    FocusMemoEditorModel &model() { return *m_model; }
    FocusEditorToolbar *toolbar() const { return m_toolbar; }
    FocusEditorPane *pane() const { return m_pane; }
    FocusInspector *inspector() const { return m_inspector; }
    QSplitter *splitter() const { return m_splitter; }
    // The open discard question, share card and image viewer, when shown.
    QMessageBox *discardQuestion() const;
    MemoShareCard *shareCard() const;
    ZoomableImageView *imageViewer() const;
    // What the last share showed.
    const std::optional<FocusSharePayload> &sharePayload() const { return m_sharePayload; }

public Q_SLOTS:
    // Escape: the model's cancel, which asks first when something is unsaved.
    void reject() override;

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void bindToolbar();
    void bindPane();
    void undoOrRedo(bool undo);
    void share();
    // "有未保存的修改，确定放弃？"; "放弃修改" closes the editor, and quits when `thenQuit`.
    void askToDiscard(bool thenQuit);
    void showImageViewer();
    void openRewrite();
    void leaveEditor();

    FocusMemoEditorModel *m_model;
    RewriteChatPresenterFactory m_rewrite;
    FocusEditorToolbar *m_toolbar;
    QWidget *m_content;
    QSplitter *m_splitter;
    FocusEditorPane *m_pane;
    QScrollArea *m_inspectorArea;
    FocusInspector *m_inspector;
    MemoCardSheet *m_rewriteSheet = nullptr;
    QPointer<QMessageBox> m_discardQuestion;
    QPointer<MemoShareCard> m_shareCard;
    std::optional<FocusSharePayload> m_sharePayload;
    QPointer<ZoomableImageView> m_imageViewer;
    bool m_opened = false;
    bool m_left = false;
};
