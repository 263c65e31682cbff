#pragma once

#include "Core/Storage/StorageClock.h"
#include "DesignSystem/DSAlert.h"
#include "Editor/DayFeed/ComposerAttachmentIntake.h"
#include "Editor/Markdown/MarkdownEditCommand.h"
#include "Editor/TextViews/EditorSelectionStore.h"

#include <QMap>
#include <QPointer>
#include <QWidget>
#include <optional>

class QDropEvent;
class ComposerEditBanner;
class ComposerHeldSendsView;
class ComposerModel;
class ComposerOriginalTextRow;
class ComposerResizeDivider;
class ComposerRowsArea;
class ComposerToolbar;
class DSMotion;
class PendingAttachmentsBar;
class QLabel;
class QuickInputTextView;
class QVBoxLayout;
class RecordingControlBar;
class ScrollActivityTracker;
class WorkExecutor;

// The composer at the top of the day feed, over its model: the editor with its placeholder,
// the kept pre-AI text, the status and error lines and the edit banner, the pending
// attachments, the recording controls and the toolbar, on the raised background with the
// resize divider along its bottom edge. It takes dropped files and pictures, and Ctrl+Return
// anywhere in the window sends. A dragged height eases in; the drop outline fades. What the
// composer shows never raises its least size: short of room, the editor gives up height and
// the rows above the toolbar scroll, so the window keeps its size.
class ComposerView : public QWidget {
    Q_OBJECT
public:
    struct Setup {
        // Background work (pictures written and decoded, thumbnails read); the shared pool
        // when none.
        WorkExecutor *executor = nullptr;
        // The open dialog for attachments; the shared picker when none.
        ComposerAttachmentIntake::FilePicker picker;
        // Today, for the video diary.
        StorageClock clock = systemClock();
    };

    ComposerView(ComposerModel &model, Setup setup, QWidget *parent = nullptr);
    explicit ComposerView(ComposerModel &model, QWidget *parent = nullptr) : ComposerView(model, Setup{}, parent) {}
    ~ComposerView() override;

    ComposerModel &model() const { return m_model; }

    void setBodyFontSize(qreal points);
    qreal bodyFontSize() const { return m_bodyFontSize; }
    void setTagColors(const QMap<QString, QString> &tagColors);
    // The feed's tracker, held while the divider is dragged.
    void setScrollActivity(ScrollActivityTracker *tracker);
    // The height of composer and feed together, for the editor's share and the drag limit.
    void setContainerHeight(qreal height);
    // The editor height in force; none in focus writing mode.
    std::optional<double> editorHeight() const;
    const std::optional<double> &customInputHeight() const { return m_customInputHeight; }
    // The height dragged with the divider is let go: the editor takes the one its text gives.
    void forgetCustomInputHeight();

    // Toolbar commands and snippets act on the editor at its selection and keep its focus.
    void applyInputCommand(const MarkdownEditCommand &command);
    void insertInputSnippet(const QString &snippet);
    void undo();
    void redo();
    void appendVideoDiary();

    QuickInputTextView *editor() const { return m_editor; }
    QLabel *placeholder() const { return m_placeholder; }
    ComposerOriginalTextRow *originalTextRow() const { return m_originalText; }
    QWidget *statusLine() const { return m_statusLine; }
    QLabel *statusText() const { return m_statusText; }
    QLabel *errorLine() const { return m_errorLine; }
    ComposerEditBanner *editBanner() const { return m_banner; }
    // The sends that came back and wait for the composer.
    ComposerHeldSendsView *heldSendsView() const { return m_heldSends; }
    // The question the banner's cancel asks before it drops a send that came back, while open.
    DSAlert *discardQuestion() const { return m_discardQuestion; }
    PendingAttachmentsBar *attachmentsBar() const { return m_attachments; }
    // Null without a recording controller.
    RecordingControlBar *recordingBar() const { return m_recordingBar; }
    // The rows above the toolbar, scrolled when the composer is short of room.
    ComposerRowsArea *rowsArea() const { return m_rows; }
    ComposerToolbar *toolbar() const { return m_toolbar; }
    ComposerResizeDivider *divider() const { return m_divider; }
    ComposerAttachmentIntake &intake() { return m_intake; }
    bool isDragTargeted() const { return m_dragTargeted; }
    // The drop outline's opacity now, and the motion easing the editor to a dragged height.
    qreal dropOutlineOpacity() const;
    const DSMotion *heightEase() const { return m_heightEase; }
    const EditorSelectionStore &selectionStore() const { return m_selection; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dragLeaveEvent(QDragLeaveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    // The editor with the lines under it, its widgets made in `column`.
    QVBoxLayout *buildEditorColumn(QWidget *column);
    void refreshText();
    // A text the model holds and the editor does not show yet, put in as the model changed it.
    void takeModelText(const QString &text);
    void refreshLines();
    void refreshAttachments();
    void refreshHeight();
    void syncTextFromEditor();
    // The banner's cancel: an edit the user sent and got back is dropped only once they say so.
    void cancelEdit();
    void refocusEditorSoon();
    void placeDivider();
    void setDragTargeted(bool targeted);
    // Whether a drag or drop event carries what the composer takes; handles a drop.
    bool handleDragEvent(QEvent *event);
    static bool takeAsCopy(QDropEvent &event);

    ComposerModel &m_model;
    Setup m_setup;
    WorkExecutor &m_executor;
    ComposerAttachmentIntake m_intake;
    EditorSelectionStore m_selection;
    qreal m_bodyFontSize = 14;
    qreal m_containerHeight = 0;
    std::optional<double> m_customInputHeight;
    bool m_dragTargeted = false;
    DSMotion *m_dropOutline;
    DSMotion *m_heightEase;

    QuickInputTextView *m_editor;
    QLabel *m_placeholder;
    ComposerOriginalTextRow *m_originalText;
    QWidget *m_statusLine;
    QLabel *m_statusSymbol;
    QLabel *m_statusText;
    QLabel *m_errorLine;
    ComposerEditBanner *m_banner;
    ComposerHeldSendsView *m_heldSends;
    QPointer<DSAlert> m_discardQuestion;
    ComposerRowsArea *m_rows;
    PendingAttachmentsBar *m_attachments;
    RecordingControlBar *m_recordingBar = nullptr;
    ComposerToolbar *m_toolbar;
    ComposerResizeDivider *m_divider;
};
