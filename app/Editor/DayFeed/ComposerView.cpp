#include "Editor/DayFeed/ComposerView.h"

#include "Core/Concurrency/Background.h"
#include "Core/Ui/DiscardQuestion.h"
#include "DesignSystem/DSAnimation.h"
#include "DesignSystem/DSColors.h"
#include "DesignSystem/DSFocusKeeper.h"
#include "DesignSystem/DSFocusRing.h"
#include "DesignSystem/DSFonts.h"
#include "DesignSystem/DSIcons.h"
#include "DesignSystem/DSMotion.h"
#include "DesignSystem/DSThemeChange.h"
#include "Editor/DayFeed/ComposerEditBanner.h"
#include "Editor/DayFeed/ComposerEditorHeight.h"
#include "Editor/DayFeed/ComposerHeldSendsView.h"
#include "Editor/DayFeed/ComposerModel.h"
#include "Editor/DayFeed/ComposerOriginalTextRow.h"
#include "Editor/DayFeed/ComposerResizeDivider.h"
#include "Editor/DayFeed/ComposerResizeDrag.h"
#include "Editor/DayFeed/ComposerRowsArea.h"
#include "Editor/DayFeed/ComposerToolbar.h"
#include "Editor/DayFeed/PendingAttachmentsBar.h"
#include "Editor/DayFeed/RecordingControlBar.h"
#include "Editor/DayFeed/VideoDiaryTemplate.h"
#include "Editor/TextViews/QuickInputTextView.h"
#include "Editor/ViewModel/DayViewModel.h"

#include <QDragEnterEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMimeData>
#include <QPainter>
#include <QPainterPath>
#include <QShortcut>
#include <QTextCursor>
#include <QTimer>
#include <QVBoxLayout>

namespace {

constexpr int frameInset = 16;
constexpr int rowSpacing = 6;
constexpr int editorInset = 4;
// The rows' area clips what it shows: the controls at their sides keep room inside it for
// their focus ring, taken from the frame so nothing moves.
constexpr int ringRoom = int(DSFocusRing::width) + 1;
// The least the editor keeps when the composer is short of room, before its rows scroll.
constexpr int editorFloor = 64;

void setTextColor(QLabel *label, const QColor &color)
{
    QPalette colors = label->palette();
    colors.setColor(QPalette::WindowText, color);
    label->setPalette(colors);
}

bool isBlank(const QString &text)
{
    return text.trimmed().isEmpty();
}

} // namespace

ComposerView::ComposerView(ComposerModel &model, Setup setup, QWidget *parent)
    : QWidget(parent), m_model(model), m_setup(std::move(setup)),
      m_executor(m_setup.executor ? *m_setup.executor : Background::sharedExecutor()),
      m_intake(model, m_executor, m_setup.picker), m_dropOutline(new DSMotion(this)), m_heightEase(new DSMotion(this))
{
    using namespace std::chrono_literals;
    setAcceptDrops(true);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(frameInset - ringRoom, frameInset, frameInset - ringRoom, frameInset);
    column->setSpacing(rowSpacing);

    auto *rows = new QWidget;
    auto *rowColumn = new QVBoxLayout(rows);
    rowColumn->setContentsMargins(ringRoom, 0, ringRoom, 0);
    rowColumn->setSpacing(rowSpacing);
    rowColumn->addLayout(buildEditorColumn(rows), 1);
    m_attachments = new PendingAttachmentsBar(m_executor, rows);
    rowColumn->addWidget(m_attachments);
    if (RecordingController *controller = model.recordingController()) {
        m_recordingBar = new RecordingControlBar(controller, rows);
        rowColumn->addWidget(m_recordingBar);
    }
    // At its least the composer holds an empty editor; what more it shows scrolls there.
    m_rows = new ComposerRowsArea(rows, qRound(ComposerResizeDrag::minHeight) + 2 * editorInset, this);
    column->addWidget(m_rows, 1);
    m_toolbar = new ComposerToolbar(
        model, [this] { return m_bodyFontSize; }, this);
    m_toolbar->setContentsMargins(ringRoom, 0, ringRoom, 0);
    column->addWidget(m_toolbar);

    m_divider = new ComposerResizeDivider(this);
    // The drop outline runs along the edges: only that band repaints while it fades.
    m_dropOutline->setRepaintsOwner(false);
    connect(m_dropOutline, &DSMotion::valueChanged, this,
            [this] { update(QRegion(rect()) - QRegion(rect().adjusted(6, 6, -6, -6))); });
    // The editor eases to a dragged height; every frame is one layout step.
    m_heightEase->setRepaintsOwner(false);
    connect(m_heightEase, &DSMotion::valueChanged, this, &ComposerView::refreshHeight);
    connect(m_divider, &ComposerResizeDivider::heightCommitted, this, [this](qreal height) {
        m_heightEase->jumpTo(m_editor->height());
        m_customInputHeight = height;
        m_heightEase->animateTo(height, DS::Animation::easeOut(180ms));
        refreshHeight();
    });

    connect(m_attachments, &PendingAttachmentsBar::removeRequested, &model, &ComposerModel::removePendingAttachment);
    connect(m_attachments, &PendingAttachmentsBar::addRequested, this, [this] { m_intake.showAttachPicker(window()); });
    connect(m_toolbar, &ComposerToolbar::undoRequested, this, &ComposerView::undo);
    connect(m_toolbar, &ComposerToolbar::redoRequested, this, &ComposerView::redo);
    connect(m_toolbar, &ComposerToolbar::boldRequested, this,
            [this] { applyInputCommand(MarkdownEditCommand::bold()); });
    connect(m_toolbar, &ComposerToolbar::fontSizeRequested, this,
            [this](int points) { applyInputCommand(MarkdownEditCommand::fontSize(points)); });
    connect(m_toolbar, &ComposerToolbar::snippetRequested, this, &ComposerView::insertInputSnippet);
    connect(m_toolbar, &ComposerToolbar::attachRequested, this, [this] {
        m_intake.showAttachPicker(window());
        refocusEditorSoon();
    });
    connect(m_toolbar, &ComposerToolbar::videoDiaryRequested, this, &ComposerView::appendVideoDiary);
    connect(m_toolbar, &ComposerToolbar::focusWritingToggleRequested, this, [this] {
        m_model.setFocusWritingMode(!m_model.isFocusWritingMode());
        m_editor->requestFocus();
    });

    // The window's send: it fires with the focus in the editor too, which then adds no line.
    for (const QKeySequence &keys : {QKeySequence(Qt::CTRL | Qt::Key_Return), QKeySequence(Qt::CTRL | Qt::Key_Enter)}) {
        auto *send = new QShortcut(keys, this);
        send->setContext(Qt::WindowShortcut);
        connect(send, &QShortcut::activated, &model, &ComposerModel::submitMemo);
    }

    connect(&model, &ComposerModel::inputTextChanged, this, &ComposerView::refreshText);
    connect(&model, &ComposerModel::pendingAttachmentsChanged, this, &ComposerView::refreshAttachments);
    connect(&model, &ComposerModel::pendingOriginalNamesChanged, this, &ComposerView::refreshAttachments);
    connect(&model, &ComposerModel::focusRequested, m_editor, &QuickInputTextView::requestFocus);
    // An AI action's answer lands in the editor: the keys after it go there too, unless the
    // user has put the focus somewhere meanwhile.
    connect(&model, &ComposerModel::aiProcessingChanged, this, [this] {
        if (!m_model.isAIProcessing() && !window()->focusWidget())
            m_editor->requestFocus();
    });
    connect(&model, &ComposerModel::changed, this, [this] {
        // The editor makes room before a row shows.
        refreshHeight();
        refreshLines();
        m_toolbar->refresh();
        m_editor->setEditable(m_model.isEditable());
        refreshHeight();
    });
    refreshText();
    refreshLines();
    refreshAttachments();
    refreshHeight();
    DSThemeChange::onChange(*this, [this] {
        refreshText();
        refreshLines();
    });
}

ComposerView::~ComposerView()
{
    // The editor reports its selection to the store until it goes.
    m_editor->setSelectionStore(nullptr);
}

QVBoxLayout *ComposerView::buildEditorColumn(QWidget *column)
{
    auto *layout = new QVBoxLayout;
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    m_editor = new QuickInputTextView(column);
    m_editor->setSelectionStore(&m_selection);
    m_editor->setBodyFontSize(m_bodyFontSize);
    m_editor->viewport()->installEventFilter(this);
    m_editor->setFrameShape(QFrame::NoFrame);
    auto *editorBox = new QVBoxLayout;
    editorBox->setContentsMargins(2, editorInset, 2, editorInset);
    editorBox->addWidget(m_editor);
    layout->addLayout(editorBox, 1);

    m_placeholder = new QLabel(QStringLiteral("写下此刻，或者从一张照片开始"), m_editor);
    m_placeholder->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_placeholder->move(m_editor->viewport()->pos());

    m_originalText = new ComposerOriginalTextRow(m_model, column);
    layout->addWidget(m_originalText);

    m_statusLine = new QWidget(column);
    auto *status = new QHBoxLayout(m_statusLine);
    status->setContentsMargins(2, 0, 2, 4);
    status->setSpacing(6);
    m_statusSymbol = new QLabel(m_statusLine);
    m_statusText = new QLabel(m_statusLine);
    m_statusText->setFont(DS::Fonts::ui(11));
    status->addWidget(m_statusSymbol);
    status->addWidget(m_statusText, 1);
    layout->addWidget(m_statusLine);

    m_errorLine = new QLabel(column);
    m_errorLine->setFont(DS::Fonts::ui(11));
    m_errorLine->setWordWrap(true);
    m_errorLine->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_errorLine->setContentsMargins(2, 0, 2, 4);
    layout->addWidget(m_errorLine);

    m_banner = new ComposerEditBanner(column);
    connect(m_banner, &ComposerEditBanner::cancelRequested, this, &ComposerView::cancelEdit);
    layout->addWidget(m_banner);

    m_heldSends = new ComposerHeldSendsView(m_model, column);
    layout->addWidget(m_heldSends);

    connect(m_editor, &QuickInputTextView::textEdited, &m_model, &ComposerModel::setInputText);
    connect(m_editor, &QuickInputTextView::imagesPasted, this,
            [this](const QList<PastedImageAttachment> &images) { m_intake.importPastedImages(images); });
    connect(m_editor, &QuickInputTextView::formatStateChanged, this,
            [this](bool insideBold) { m_toolbar->setCursorInBold(insideBold); });
    return layout;
}

void ComposerView::setBodyFontSize(qreal points)
{
    m_bodyFontSize = points;
    m_editor->setBodyFontSize(points);
    refreshText();
    refreshHeight();
}

void ComposerView::setTagColors(const QMap<QString, QString> &tagColors)
{
    m_editor->setTagColors(tagColors);
}

void ComposerView::setScrollActivity(ScrollActivityTracker *tracker)
{
    m_divider->setScrollActivity(tracker);
}

void ComposerView::setContainerHeight(qreal height)
{
    m_containerHeight = height;
    refreshHeight();
}

void ComposerView::forgetCustomInputHeight()
{
    if (!m_customInputHeight)
        return;
    m_customInputHeight.reset();
    refreshHeight();
}

std::optional<double> ComposerView::editorHeight() const
{
    return ComposerEditorHeight::current({m_model.inputText(), m_bodyFontSize, m_model.isInputExpanded(),
                                          m_model.isFocusWritingMode(), m_customInputHeight, m_containerHeight});
}

void ComposerView::refreshText()
{
    const QString &text = m_model.inputText();
    if (text != m_editor->markdownText())
        takeModelText(text);
    m_placeholder->setFont(DS::Fonts::reading(m_bodyFontSize));
    setTextColor(m_placeholder, DS::Colors::tertiaryText());
    m_placeholder->adjustSize();
    m_placeholder->setVisible(isBlank(text));
}

void ComposerView::takeModelText(const QString &text)
{
    switch (m_model.lastTextChange()) {
    case ComposerModel::TextChange::Fill:
        // A new content: nothing before it to undo. The caret goes to the end, and the end
        // stays in view while a long text is styled.
        m_editor->setHostText(text);
        m_editor->showEnd();
        return;
    case ComposerModel::TextChange::Numbering:
        // The number is typed on for the user: the caret goes on after it.
        m_editor->changeHostText(text, QuickInputTextView::HostCaret::AtEnd);
        m_editor->showEnd();
        return;
    case ComposerModel::TextChange::Edit:
        // A transcript or an AI answer, an undo step of its own: the caret stays by the text
        // around it, and a caret that went to the end keeps it in view while it is styled.
        m_editor->changeHostText(text);
        if (m_editor->textCursor().atEnd() && !m_editor->textCursor().hasSelection())
            m_editor->showEnd();
        return;
    }
}

void ComposerView::refreshLines()
{
    const std::optional<QString> &status = m_model.aiStatusMessage();
    m_statusLine->setVisible(status.has_value());
    if (status) {
        m_statusSymbol->setPixmap(DS::Icons::tinted(QStringLiteral("checkmark.circle"), QSize(11, 11),
                                                    DS::Colors::accent(), devicePixelRatioF()));
        m_statusText->setText(*status);
        setTextColor(m_statusText, DS::Colors::accent());
    }
    const std::optional<QString> &error = m_model.aiError();
    m_errorLine->setVisible(error.has_value());
    m_errorLine->setText(error.value_or(QString()));
    setTextColor(m_errorLine, DS::Colors::error());
    m_originalText->refresh();
    const std::optional<ComposerEditContext> &context = m_model.inputEditContext();
    m_banner->setVisible(context.has_value());
    if (context)
        m_banner->setContext(*context);
}

void ComposerView::refreshAttachments()
{
    const QStringList &names = m_model.pendingAttachments();
    QList<PendingAttachmentEntry> entries;
    for (const QString &name : names) {
        const QDate day = m_model.pendingAttachmentDates().value(name, m_model.pendingAttachmentDateFallback()).date();
        const auto original = m_model.pendingOriginalNames().constFind(name);
        entries.append(PendingAttachmentEntry::make(
            name, day,
            original == m_model.pendingOriginalNames().cend() ? std::nullopt : std::optional<QString>(*original),
            m_model.viewModel().attachmentManager()));
    }
    m_attachments->setEntries(entries);
    refreshHeight();
    // The last tile removed takes the bar with it, the focus of its remove button kept in place.
    DSFocusKeeper::setVisible(*m_attachments, !names.isEmpty());
}

void ComposerView::refreshHeight()
{
    std::optional<double> height = editorHeight();
    if (height && m_heightEase->isRunning() && *height == m_heightEase->target())
        height = m_heightEase->value();
    if (height) {
        // The editor takes its height wherever the window has the room; where it has not, the
        // editor gives up height, then the rows scroll (ComposerRowsArea).
        const int chosen = qRound(*height);
        m_editor->setMinimumHeight(std::min(chosen, editorFloor));
        m_editor->setMaximumHeight(chosen);
        m_editor->setPreferredHeight(chosen);
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    } else {
        m_editor->setMinimumHeight(0);
        m_editor->setMaximumHeight(QWIDGETSIZE_MAX);
        m_editor->setPreferredHeight(std::nullopt);
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    }
    m_divider->setVisible(height.has_value());
    m_divider->setGeometryInputs(height.value_or(0), m_containerHeight, m_bodyFontSize);
    placeDivider();
    m_rows->updateGeometry();
    updateGeometry();
    // The editor takes its new height in the room the rows have now, in this frame: an easing
    // height is one layout step per frame.
    m_rows->widget()->layout()->activate();
}

void ComposerView::syncTextFromEditor()
{
    const QString text = m_editor->markdownText();
    if (text != m_model.inputText())
        m_model.setInputText(text);
    m_selection.selectedRange = m_editor->selectedRange();
    m_selection.textView = m_editor;
}

void ComposerView::cancelEdit()
{
    if (!m_model.holdsReturnedSend()) {
        m_model.cancelInputMemoEditing();
        return;
    }
    if (m_discardQuestion)
        return;
    const DiscardQuestion question = DiscardQuestion::open(
        QStringLiteral("放弃这次修改？"), QStringLiteral("这次发出的修改没有保存成功，放弃后不再保留。原 memo 保持不变。"),
        this);
    connect(question.discard, &QAbstractButton::clicked, &m_model, [model = &m_model] {
        // Still the edit that was asked about: nothing but this question could end it.
        if (model->inputEditContext())
            model->cancelInputMemoEditing();
    });
    m_discardQuestion = question.alert;
}

void ComposerView::refocusEditorSoon()
{
    // After the click that caused the edit: the editor keeps the keyboard and the caret.
    QTimer::singleShot(0, m_editor, [editor = m_editor] {
        editor->setFocus(Qt::OtherFocusReason);
        editor->setSelectedRange(editor->selectedRange());
        editor->ensureCursorVisible();
    });
}

void ComposerView::applyInputCommand(const MarkdownEditCommand &command)
{
    m_editor->applyMarkdownCommand(command);
    syncTextFromEditor();
    refocusEditorSoon();
}

void ComposerView::insertInputSnippet(const QString &snippet)
{
    m_editor->insertSnippet(snippet);
    syncTextFromEditor();
    refocusEditorSoon();
}

void ComposerView::undo()
{
    m_editor->undoEdit();
    syncTextFromEditor();
    refocusEditorSoon();
}

void ComposerView::redo()
{
    m_editor->redoEdit();
    syncTextFromEditor();
    refocusEditorSoon();
}

void ComposerView::appendVideoDiary()
{
    // Appended where it changes neither the selection nor what the reader sees, nor where
    // the focus is: an undo step of its own.
    const QString text = m_model.inputText() + VideoDiaryTemplate::text(m_setup.clock().date());
    m_editor->changeHostText(text, QuickInputTextView::HostCaret::InPlace);
    m_model.setInputText(text);
}

void ComposerView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeDivider();
}

void ComposerView::placeDivider()
{
    m_divider->setGeometry(0, height() - ComposerResizeDivider::hitAreaHeight / 2 - 1, width(),
                           ComposerResizeDivider::hitAreaHeight);
    m_divider->raise();
}

void ComposerView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), DS::Colors::elevatedBackground());
    if (dropOutlineOpacity() <= 0)
        return;
    painter.setOpacity(dropOutlineOpacity());
    painter.setRenderHint(QPainter::Antialiasing);
    QPen dashed(DS::Colors::accent(), 1);
    dashed.setDashPattern({8, 4});
    painter.setPen(dashed);
    QPainterPath outline;
    outline.addRoundedRect(QRectF(rect()).adjusted(4.5, 4.5, -4.5, -4.5), 10, 10);
    painter.drawPath(outline);
}

void ComposerView::setDragTargeted(bool targeted)
{
    if (targeted == m_dragTargeted)
        return;
    m_dragTargeted = targeted;
    m_dropOutline->animateTo(targeted ? 1.0 : 0.0, DS::Anims::hover());
}

qreal ComposerView::dropOutlineOpacity() const
{
    return m_dropOutline->value();
}

// The composer keeps a copy of what is dropped: a file manager told the drop was a move
// would delete the original, so a drag that offers no copy is refused.
bool ComposerView::takeAsCopy(QDropEvent &event)
{
    if (!(event.possibleActions() & Qt::CopyAction))
        return false;
    event.setDropAction(Qt::CopyAction);
    event.accept();
    return true;
}

bool ComposerView::handleDragEvent(QEvent *event)
{
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        auto *drag = static_cast<QDragMoveEvent *>(event);
        if (!drag->mimeData() || !ComposerAttachmentIntake::acceptsDrop(*drag->mimeData())
            || !takeAsCopy(*drag))
            return false;
        setDragTargeted(true);
        return true;
    }
    case QEvent::DragLeave: setDragTargeted(false); return false;
    case QEvent::Drop: {
        auto *drop = static_cast<QDropEvent *>(event);
        setDragTargeted(false);
        if (!drop->mimeData() || !ComposerAttachmentIntake::acceptsDrop(*drop->mimeData()) || !takeAsCopy(*drop))
            return false;
        m_intake.handleDrop(*drop->mimeData());
        return true;
    }
    default: return false;
    }
}

bool ComposerView::eventFilter(QObject *watched, QEvent *event)
{
    // Files and pictures dropped on the editor become attachments, not text.
    if (watched == m_editor->viewport() && handleDragEvent(event))
        return true;
    // The placeholder sits over the first line, where the text view's margins put it.
    if (watched == m_editor->viewport() && (event->type() == QEvent::Move || event->type() == QEvent::Resize))
        m_placeholder->move(m_editor->viewport()->pos());
    return QWidget::eventFilter(watched, event);
}

void ComposerView::dragEnterEvent(QDragEnterEvent *event)
{
    handleDragEvent(event);
}

void ComposerView::dragMoveEvent(QDragMoveEvent *event)
{
    handleDragEvent(event);
}

void ComposerView::dragLeaveEvent(QDragLeaveEvent *event)
{
    handleDragEvent(event);
}

void ComposerView::dropEvent(QDropEvent *event)
{
    handleDragEvent(event);
}
