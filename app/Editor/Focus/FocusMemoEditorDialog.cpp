/*
 * Builds the editor window and ties its widgets to one model: actions in the toolbar, the pane and
 * the inspector become model calls, and the model's signals update the widgets or bring up a
 * question or the image viewer. Formatting, undo and redo go to the text view instead, which holds
 * the edit history. The first show opens the model, after all bindings are made, so a restored
 * draft reaches the pane through them. m_opened and m_left pair that opening with a single end,
 * whether the model reports that it has finished or the window is hidden, closed, quit or
 * destroyed first.
 */
#include "Editor/Focus/FocusMemoEditorDialog.h"

#include "Core/Ui/DiscardQuestion.h"
#include "DesignSystem/DSAlert.h"
#include "DesignSystem/DSButton.h"
#include "DesignSystem/DSColors.h"
#include "DesignSystem/DSFocusKeeper.h"
#include "DesignSystem/DSThemeChange.h"
#include "Editor/Card/MemoCardSheet.h"
#include "Editor/Focus/FocusEditorPane.h"
#include "Editor/Focus/FocusEditorToolbar.h"
#include "Editor/Focus/FocusInspector.h"
#include "Editor/Focus/FocusMemoEditorModel.h"
#include "Editor/Media/ZoomableImageView.h"
#include "Editor/Sharing/MemoShareCard.h"
#include "Editor/TextViews/FocusTextView.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFrame>
#include <QScrollArea>
#include <QShortcut>
#include <QSplitter>
#include <QVBoxLayout>

namespace {

// The two minimum widths and the 1 pixel handle need 680 + 260 + 1 = 941, which fits the dialog's
// minimum width of 1040. Raising them past that would force the window wider than
// minimumDialogSize says.
constexpr int paneMinimumWidth = 680;
constexpr int paneIdealWidth = 820;
constexpr int inspectorMinimumWidth = 260;
constexpr int inspectorIdealWidth = 320;
constexpr int inspectorMaximumWidth = 380;

} // namespace

FocusMemoEditorDialog::FocusMemoEditorDialog(const FocusEditorRequest &request, FocusEditorEnvironment environment,
                                             RewriteChatPresenterFactory rewrite, QWidget *parent)
    : QDialog(parent), m_model(new FocusMemoEditorModel(request, std::move(environment), this)),
      m_rewrite(std::move(rewrite))
{
    setWindowTitle(QStringLiteral("专注编辑"));
    setWindowModality(Qt::WindowModal);
    setMinimumSize(minimumDialogSize);
    resize(idealDialogSize);
    DSThemeChange::setColor(*this, QPalette::Window, &DS::Colors::appBackground);

    m_toolbar = new FocusEditorToolbar([model = m_model] { return model->displayConfig().bodyFontSize; }, this);
    m_content = new QWidget(this);
    auto *divider = new QFrame(m_content);
    divider->setFrameShape(QFrame::HLine);
    divider->setFixedHeight(1);
    DSThemeChange::setColor(*divider, QPalette::WindowText, &DS::Colors::separator);

    m_pane = new FocusEditorPane(m_model->displayConfig().bodyFontSize);
    m_pane->setMinimumWidth(paneMinimumWidth);
    m_inspector = new FocusInspector(*m_model, m_model->hasAiConfig() && bool(m_rewrite));
    m_inspectorArea = new QScrollArea;
    m_inspectorArea->setWidget(m_inspector);
    m_inspectorArea->setWidgetResizable(true);
    m_inspectorArea->setFrameShape(QFrame::NoFrame);
    m_inspectorArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The bars are only hidden: an inspector taller than the window still scrolls with the wheel,
    // while its width follows the viewport.
    m_inspectorArea->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_inspectorArea->setMinimumWidth(inspectorMinimumWidth);
    m_inspectorArea->setMaximumWidth(inspectorMaximumWidth);
    m_splitter = new QSplitter(Qt::Horizontal, m_content);
    m_splitter->setChildrenCollapsible(false);
    m_splitter->setHandleWidth(1);
    m_splitter->addWidget(m_pane);
    m_splitter->addWidget(m_inspectorArea);
    // Extra width goes to the pane when the window grows; the inspector keeps its width until the
    // handle is dragged, and then stays between 260 and 380.
    m_splitter->setStretchFactor(0, 1);
    m_splitter->setStretchFactor(1, 0);
    m_splitter->setSizes({paneIdealWidth, inspectorIdealWidth});

    auto *contentLayout = new QVBoxLayout(m_content);
    contentLayout->setContentsMargins(0, 0, 0, 0);
    contentLayout->setSpacing(0);
    contentLayout->addWidget(divider);
    contentLayout->addWidget(m_splitter, 1);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(m_toolbar);
    column->addWidget(m_content, 1);

    // The bindings copy the model's present state into the widgets before they connect, because
    // the model set that state in its constructor, when nothing could listen to its signals yet.
    bindToolbar();
    bindPane();
    connect(m_inspector, &FocusInspector::rewriteRequested, this, &FocusMemoEditorDialog::openRewrite);
    connect(m_model, &FocusMemoEditorModel::savingChanged, this, [this](bool saving) {
        // Off while the save runs; a save that fails gives "保存" its focus back.
        DSFocusKeeper::setEnabled(*m_toolbar, !saving);
        DSFocusKeeper::setEnabled(*m_content, !saving);
    });
    connect(m_model, &FocusMemoEditorModel::discardConfirmationRequested, this, [this] { askToDiscard(false); });
    connect(m_model, &FocusMemoEditorModel::quitConfirmationRequested, this, [this] { askToDiscard(true); });
    connect(m_model, &FocusMemoEditorModel::previewImageChanged, this, &FocusMemoEditorDialog::showImageViewer);
    // m_left is raised before done(), because done() hides the dialog and hideEvent would
    // otherwise tell the model that the editor is closing. The card may have hidden the dialog
    // already from inside onCancel; then no further done() is needed.
    connect(m_model, &FocusMemoEditorModel::finished, this, [this] {
        m_left = true;
        if (isVisible())
            done(QDialog::Accepted);
    });
    // Quitting closes no dialog first: the draft is written on the way out.
    connect(qApp, &QCoreApplication::aboutToQuit, this, &FocusMemoEditorDialog::leaveEditor);

    // The window's save: it fires with the focus in the text view too, which then adds no line.
    for (const QKeySequence &keys : {QKeySequence(Qt::CTRL | Qt::Key_Return), QKeySequence(Qt::CTRL | Qt::Key_Enter)}) {
        // Return and the keypad's Enter are different keys to Qt, so each has a shortcut of its
        // own.
        auto *save = new QShortcut(keys, this);
        save->setContext(Qt::WindowShortcut);
        connect(save, &QShortcut::activated, m_model, &FocusMemoEditorModel::save);
    }
    // The window's quit: this window-modal editor blocks the main window's menu shortcut, and
    // it asks about unsaved changes before the application goes.
    auto *quit = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q), this);
    quit->setContext(Qt::WindowShortcut);
    connect(quit, &QShortcut::activated, m_model, &FocusMemoEditorModel::quitApplication);
}

FocusMemoEditorDialog::~FocusMemoEditorDialog()
{
    // Covers a dialog destroyed while it is still shown. The model is a child object, deleted only
    // after this body has run, so it can still be told.
    leaveEditor();
}

FocusEditorPresenterFactory FocusMemoEditorDialog::presenter(std::function<FocusEditorEnvironment()> makeEnvironment,
                                                             RewriteChatPresenterFactory rewrite)
{
    // The returned factory can be called many times, so it copies `rewrite` into each dialog
    // instead of moving it. The dialog comes back not yet shown, and its parent, when there is
    // one, owns it.
    return [makeEnvironment = std::move(makeEnvironment), rewrite = std::move(rewrite)](
               const FocusEditorRequest &request, QWidget *parent) -> QDialog * {
        return new FocusMemoEditorDialog(request, makeEnvironment(), rewrite, parent);
    };
}

QMessageBox *FocusMemoEditorDialog::discardQuestion() const
{
    // Null once the question is gone, as the QPointer follows the widget's life. This getter and
    // the next two are defined here because reading a QPointer needs the complete type, which the
    // header only declares.
    return m_discardQuestion;
}

MemoShareCard *FocusMemoEditorDialog::shareCard() const
{
    return m_shareCard;
}

ZoomableImageView *FocusMemoEditorDialog::imageViewer() const
{
    return m_imageViewer;
}

void FocusMemoEditorDialog::bindToolbar()
{
    FocusMemoEditorModel &model = *m_model;
    m_toolbar->setDateText(model.headerDateText());
    m_toolbar->setWordCount(model.bodyWordCount());
    m_toolbar->setPreviewMode(model.isPreviewMode());
    // Set once and never refreshed: the answer depends only on whether the request came with a
    // callback for it.
    m_toolbar->setContinueAvailable(model.canContinueInInput());
    connect(&model, &FocusMemoEditorModel::textMetricsChanged, m_toolbar,
            [this] { m_toolbar->setWordCount(m_model->bodyWordCount()); });
    connect(&model, &FocusMemoEditorModel::previewModeChanged, m_toolbar, &FocusEditorToolbar::setPreviewMode);

    connect(m_toolbar, &FocusEditorToolbar::undoRequested, this, [this] { undoOrRedo(true); });
    connect(m_toolbar, &FocusEditorToolbar::redoRequested, this, [this] { undoOrRedo(false); });
    connect(m_toolbar, &FocusEditorToolbar::boldRequested, this,
            [this] { m_pane->textView()->applyFormatCommand(MarkdownEditCommand::bold()); });
    connect(m_toolbar, &FocusEditorToolbar::fontSizeRequested, this,
            [this](int points) { m_pane->textView()->applyFormatCommand(MarkdownEditCommand::fontSize(points)); });
    connect(m_toolbar, &FocusEditorToolbar::snippetRequested, this, [this](const QString &snippet) {
        m_pane->textView()->applyFormatCommand(MarkdownEditCommand::insertBlock(snippet));
    });
    connect(m_toolbar, &FocusEditorToolbar::shareRequested, this, &FocusMemoEditorDialog::share);
    connect(m_toolbar, &FocusEditorToolbar::previewToggleRequested, &model, &FocusMemoEditorModel::togglePreviewMode);
    connect(m_toolbar, &FocusEditorToolbar::continueRequested, &model, &FocusMemoEditorModel::continueInInput);
    connect(m_toolbar, &FocusEditorToolbar::cancelRequested, &model, &FocusMemoEditorModel::cancelEdit);
    connect(m_toolbar, &FocusEditorToolbar::saveRequested, &model, &FocusMemoEditorModel::save);
}

// The text runs both ways: an edit in the view goes to the model, whose bodyTextChanged goes back
// to the pane. The round ends because the model ignores a text equal to its own. A restored draft
// has a signal of its own and reaches the pane through restoreBodyText instead.
void FocusMemoEditorDialog::bindPane()
{
    FocusMemoEditorModel &model = *m_model;
    FocusTextView *textView = m_pane->textView();
    textView->setTagColors(model.tagColors());
    m_pane->setBodyText(model.bodyText());
    m_pane->setPreviewMode(model.isPreviewMode());
    connect(&model, &FocusMemoEditorModel::bodyTextChanged, m_pane, &FocusEditorPane::setBodyText);
    connect(&model, &FocusMemoEditorModel::bodyTextRestored, m_pane, &FocusEditorPane::restoreBodyText);
    connect(&model, &FocusMemoEditorModel::previewModeChanged, m_pane, &FocusEditorPane::setPreviewMode);
    connect(textView, &LiveMarkdownTextView::textEdited, &model, &FocusMemoEditorModel::setBodyText);
    connect(textView, &LiveMarkdownTextView::imagesPasted, &model, &FocusMemoEditorModel::importPastedImages);
    connect(textView, &LiveMarkdownTextView::formatStateChanged, m_toolbar, &FocusEditorToolbar::setCursorInBold);
}

// Acts only while the pane has a text view. Handing the resulting text to the model keeps the word
// count, the links and the draft in step with an undone edit.
void FocusMemoEditorDialog::undoOrRedo(bool undo)
{
    // The text view's history is the only one; the model follows what it shows afterwards.
    if (!m_pane->selectionStore().textView)
        return;
    FocusTextView *view = m_pane->textView();
    if (undo)
        view->undoEdit();
    else
        view->redoEdit();
    const QString text = view->markdownText();
    if (text != m_model->bodyText())
        m_model->setBodyText(text);
}

void FocusMemoEditorDialog::share()
{
    // In preview there is no text view to ask: the whole text goes.
    const std::optional<QString> selected =
        m_model->isPreviewMode() ? std::nullopt : m_pane->textView()->selectedTextSnapshot();
    const FocusSharePayload payload = m_model->makeSharePayload(selected);
    // Kept after the card is gone, for sharePayload(). The payload is built once per click, so
    // later typing does not change what was shared.
    m_sharePayload = payload;
    // One card at a time: sharing again replaces the open card with one for the present text.
    if (m_shareCard)
        m_shareCard->close();
    const MemoImageContent content{payload.bodyText, payload.date, payload.time, payload.tags, MemoImageStyle::poster};
    QWidget *anchor = m_toolbar->shareButton();
    m_shareCard = new MemoShareCard(content, TimerKit::mainThreadScheduler(), anchor);
    // The card deletes itself when it closes, and the QPointer turns null with it.
    m_shareCard->setAttribute(Qt::WA_DeleteOnClose);
    m_shareCard->showAnchored(anchor);
}

void FocusMemoEditorDialog::askToDiscard(bool thenQuit)
{
    // One question at a time, and the first keeps its meaning: asking to quit while Escape's
    // question is open does not turn that question into one that quits.
    if (m_discardQuestion)
        return;
    const DiscardQuestion question = DiscardQuestion::open(QStringLiteral("有未保存的修改，确定放弃？"), QString(), this);
    // Only the discarding button is connected to the model, so any other answer leaves the edit as
    // it was.
    connect(question.discard, &QAbstractButton::clicked, m_model,
            thenQuit ? &FocusMemoEditorModel::discardAndQuit : &FocusMemoEditorModel::discardAndClose);
    m_discardQuestion = question.alert;
}

// Brings the viewer in line with the model's preview item: no item closes it, the same id leaves
// it alone, another id replaces it. When the user dismisses the viewer, the model drops the item
// and its signal leads back here, this time to the closing branch.
void FocusMemoEditorDialog::showImageViewer()
{
    const std::optional<ImagePreviewItem> &item = m_model->previewImage();
    if (!item) {
        if (m_imageViewer)
            m_imageViewer->close();
        return;
    }
    if (m_imageViewer && m_imageViewer->itemId() == item->id)
        return;
    if (m_imageViewer)
        m_imageViewer->close();
    m_imageViewer = ZoomableImageView::open(*item, this);
    connect(m_imageViewer, &ZoomableImageView::dismissed, m_model, &FocusMemoEditorModel::dismissImagePreview);
}

void FocusMemoEditorDialog::openRewrite()
{
    // Checked again although the inspector hides the entry without them: the lines below
    // dereference the settings and call the factory.
    if (!m_rewrite || !m_model->aiConfig())
        return;
    // Made on the first use and kept as a child of the dialog for later rewrites.
    if (!m_rewriteSheet)
        m_rewriteSheet = new MemoCardSheet(this);
    RewriteChatRequest request;
    request.originalText = m_model->bodyText();
    request.aiConfig = *m_model->aiConfig();
    // The new text goes through the model like any other change of the body, so the pane, the
    // counts and the draft follow; the sheet closes after that.
    request.onApply = [model = QPointer<FocusMemoEditorModel>(m_model), sheet = m_rewriteSheet](const QString &text) {
        if (model)
            model->applyRewrite(text);
        sheet->close();
    };
    request.onCancel = [sheet = m_rewriteSheet] { sheet->close(); };
    m_rewriteSheet->open(this, [factory = m_rewrite, request](QWidget *parent) { return factory(request, parent); });
}

void FocusMemoEditorDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // A dialog can be shown more than once. Opening the model again would load the draft a second
    // time and put it over newer edits.
    if (m_opened)
        return;
    m_opened = true;
    m_model->open();
    // Opened to read, the editing buttons are off: left to Qt the focus would fall on the
    // first button that is on (share), ready for the first Space.
    m_pane->takeFocus();
}

void FocusMemoEditorDialog::hideEvent(QHideEvent *event)
{
    QDialog::hideEvent(event);
    // The card closes the dialog by hiding it; that is a close like any other.
    if (m_opened)
        leaveEditor();
}

void FocusMemoEditorDialog::closeEvent(QCloseEvent *event)
{
    // The window stays until the running save has answered: success ends the dialog through
    // finished, failure leaves the editor open with its message.
    if (m_model->isSaving()) {
        event->ignore();
        return;
    }
    leaveEditor();
    event->accept();
    // done() and not reject(), which this class overrides to ask the model first. The window
    // button asks nothing, as the draft has been written by now; m_left is already set, so the
    // hide event that follows does nothing more.
    QDialog::done(QDialog::Rejected);
}

void FocusMemoEditorDialog::reject()
{
    if (m_model->isSaving())
        return;
    // Hides nothing itself: the model either asks for a confirmation or discards and reports
    // finished, and that ends the dialog.
    m_model->cancelEdit();
}

void FocusMemoEditorDialog::leaveEditor()
{
    // Hiding, closing, quitting and destruction all lead here, often two of them for one closing,
    // so only the first is passed on. A dialog that was never shown never opened its model and has
    // nothing to leave.
    if (m_left || !m_opened)
        return;
    m_left = true;
    m_model->editorClosing();
}
