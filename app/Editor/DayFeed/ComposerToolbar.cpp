/*
 * Builds the composer's row of controls and keeps it in step with the model. Clicks on AI and send
 * go straight to the model, while the commands for the editor leave as signals. refresh reads the
 * model's state into the AI button, the focus switch, the count and the send button; the save
 * status follows a signal of the view model instead. Widths measured once in the constructor let
 * minimumSizeHint reserve room for parts that come and go.
 */
#include "Editor/DayFeed/ComposerToolbar.h"

#include "Core/Storage/ReadLimits.h"
#include "DesignSystem/DSButton.h"
#include "DesignSystem/DSColors.h"
#include "DesignSystem/DSFonts.h"
#include "DesignSystem/DSSpinner.h"
#include "DesignSystem/DSThemeChange.h"
#include "DesignSystem/DSTintedToolbarButtonStyle.h"
#include "Editor/DayFeed/ComposerAIPopover.h"
#include "Editor/DayFeed/ComposerFontSizePopover.h"
#include "Editor/DayFeed/ComposerModel.h"
#include "Editor/DayFeed/ComposerSaveStatusView.h"
#include "Editor/DayFeed/ComposerSendButton.h"
#include "Editor/DayFeed/MarkdownCheatsheetButton.h"
#include "Editor/DayFeed/RecordingToolbarLabel.h"
#include "Editor/DayFeed/WidestDigitsKit.h"
#include "Editor/ViewModel/DayViewModel.h"

#include <QHBoxLayout>
#include <QLabel>

namespace {

constexpr qreal symbolSize = 13;
// The most a text put in the composer can count: memo and draft files are read up to their
// bound, and a word takes at least two of its bytes (an ideograph three).
constexpr qint64 largestCount = ReadLimits::memoText / 2;

} // namespace

// The model is kept by reference and must outlive the toolbar. `bodyFontSize` is kept too and
// called at each opening of the font-size popover.
ComposerToolbar::ComposerToolbar(ComposerModel &model, std::function<qreal()> bodyFontSize, QWidget *parent)
    : QWidget(parent), m_model(model), m_bodyFontSize(std::move(bodyFontSize))
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);

    m_undo = toolbarButton(QStringLiteral("arrow.uturn.backward"), QStringLiteral("撤销 Ctrl+Z"));
    m_redo = toolbarButton(QStringLiteral("arrow.uturn.forward"), QStringLiteral("重做 Shift+Ctrl+Z"));
    // The style gets a function rather than a fixed colour, so setCursorInBold only has to change
    // the flag and repaint.
    m_bold = new DSButton(std::make_unique<DSTintedToolbarButtonStyle>(
                              [this] { return m_cursorInBold ? DS::Colors::accent() : DS::Colors::secondaryText(); }),
                          this);
    m_bold->setSymbol(QStringLiteral("bold"), symbolSize);
    m_bold->setToolTip(QStringLiteral("粗体 Ctrl+B（再按一次取消）"));
    m_fontSize = toolbarButton(QStringLiteral("textformat"), QStringLiteral("选中文字改字号"));
    m_cheatsheet = new MarkdownCheatsheetButton(this);
    m_cheatsheet->setToolTip(
        QStringLiteral("Markdown 速查表（Ctrl+B 加粗、Ctrl+I 斜体、Ctrl+K 链接、Alt+Ctrl+1/2/3 标题）"));
    m_attach = toolbarButton(QStringLiteral("photo.on.rectangle"), QStringLiteral("添加图片"));
    // Without a controller m_record stays null, which the row below and minimumSizeHint both check
    // for.
    if (RecordingController *controller = model.recordingController())
        m_record = new RecordingToolbarLabel(controller, this);
    m_videoDiary = toolbarButton(QStringLiteral("book.closed"), QStringLiteral("视频日记"));
    m_ai = toolbarButton(QStringLiteral("sparkles"), {});
    // A child of the AI button: it is placed in the button's coordinates and disappears along with
    // it.
    m_aiSpinner = new DSSpinner(12, m_ai);
    m_aiSpinner->hide();
    m_focus = new DSButton(std::make_unique<DSToolbarButtonStyle>(false), this);
    m_charCount = new QLabel(this);
    m_charCount->setFont(DS::Fonts::ui(11));
    // A label that is never shown, measured for the widest count. It needs as many digits as the
    // largest count has: a largest count of 500000 would take six. The font must be the real
    // label's, or the width would not fit it.
    QLabel widestCount(WidestDigitsKit::digits(m_charCount->font(), int(QString::number(largestCount).size()))
                       + QStringLiteral(" 字"));
    widestCount.setFont(m_charCount->font());
    m_widestCount = widestCount.sizeHint().width();
    m_saveStatus = new ComposerSaveStatusView(this);
    m_widestSaveStatus = ComposerSaveStatusView::widestWidth();
    m_send = new ComposerSendButton(this);

    for (QWidget *control :
         std::initializer_list<QWidget *>{m_undo, m_redo, m_bold, m_fontSize, m_cheatsheet, m_attach})
        row->addWidget(control);
    if (m_record)
        row->addWidget(m_record);
    row->addWidget(m_videoDiary);
    row->addWidget(m_ai);
    // The stretch takes all spare width, which keeps the controls added after it at the right
    // edge.
    row->addStretch(1);
    for (QWidget *control : std::initializer_list<QWidget *>{m_focus, m_charCount, m_saveStatus, m_send})
        row->addWidget(control);
    connect(m_undo, &QAbstractButton::clicked, this, &ComposerToolbar::undoRequested);
    connect(m_redo, &QAbstractButton::clicked, this, &ComposerToolbar::redoRequested);
    connect(m_bold, &QAbstractButton::clicked, this, &ComposerToolbar::boldRequested);
    connect(m_fontSize, &QAbstractButton::clicked, this, &ComposerToolbar::openFontSizePopover);
    connect(m_cheatsheet, &MarkdownCheatsheetButton::snippetRequested, this, &ComposerToolbar::snippetRequested);
    connect(m_attach, &QAbstractButton::clicked, this, &ComposerToolbar::attachRequested);
    connect(m_videoDiary, &QAbstractButton::clicked, this, &ComposerToolbar::videoDiaryRequested);
    connect(m_ai, &QAbstractButton::clicked, &model, &ComposerModel::clickAIButton);
    // A click on the AI button reaches the model first; the popover opens only when the model asks
    // for it.
    connect(&model, &ComposerModel::aiPopoverRequested, this, &ComposerToolbar::openAIPopover);
    connect(m_focus, &QAbstractButton::clicked, this, &ComposerToolbar::focusWritingToggleRequested);
    connect(m_send, &QAbstractButton::clicked, &model, &ComposerModel::submitMemo);
    DayViewModel *viewModel = &model.viewModel();
    connect(viewModel, &DayViewModel::saveStateChanged, m_saveStatus,
            [this, viewModel] { m_saveStatus->setState(viewModel->saveState()); });
    // The signal only tells of later changes, so the state that holds now is put in here.
    m_saveStatus->setState(viewModel->saveState());
    DSThemeChange::follow(*this, [this] { refresh(); });
}

QSize ComposerToolbar::minimumSizeHint() const
{
    // The layout's least width for what is shown now, with each part that comes, goes or
    // changes its width (the AI button, the count, the save status, the recording's time)
    // counted at its widest instead.
    QSize least = QWidget::minimumSizeHint();
    const int spacing = layout()->spacing();
    // Swaps a part's present share of the width for its widest. With a spacing of 12, a part now
    // 20 wide and at most 50 counts 32 now and 62 at its widest, so 30 is added; hidden, it counts
    // 0 now and 62 is added. A part already wider than its stated widest adds nothing.
    const auto atItsWidest = [&](QWidget *part, int widest) {
        const int now = part->isHidden() ? 0 : leastWidthOf(part) + spacing;
        least.rwidth() += std::max(now, widest + spacing) - now;
    };
    atItsWidest(m_ai, m_ai->sizeHint().width());
    atItsWidest(m_charCount, m_widestCount);
    atItsWidest(m_saveStatus, m_widestSaveStatus);
    if (m_record)
        atItsWidest(m_record, m_record->recordingWidth());
    return least;
}

// Asks the layout's item rather than the widget, as the row's own least width is summed from the
// items and the subtraction in minimumSizeHint has to match it. `control` must be in the row: for
// another widget indexOf gives -1 and itemAt null.
int ComposerToolbar::leastWidthOf(QWidget *control) const
{
    QLayout *row = layout();
    return row->itemAt(row->indexOf(control))->minimumSize().width();
}

DSButton *ComposerToolbar::toolbarButton(const QString &symbol, const QString &help)
{
    auto *button = new DSButton(std::make_unique<DSToolbarButtonStyle>(false), this);
    button->setSymbol(symbol, symbolSize);
    button->setToolTip(help);
    return button;
}

void ComposerToolbar::setCursorInBold(bool inside)
{
    if (inside == m_cursorInBold)
        return;
    m_cursorInBold = inside;
    m_bold->update();
}

void ComposerToolbar::refresh()
{
    m_ai->setVisible(m_model.isAIAvailable());
    const bool processing = m_model.isAIProcessing();
    m_ai->setEnabled(!processing);
    // While an AI action runs the symbol is cleared, as the spinner takes its place in the middle
    // of the button.
    m_ai->setSymbol(processing ? QString() : QStringLiteral("sparkles"), symbolSize);
    m_aiSpinner->setVisible(processing);
    // Centred by the size hint, since a button shown only just now may not have been laid out yet.
    // A hint 26 wide and a spinner 12 wide give x = 7.
    m_aiSpinner->move((m_ai->sizeHint().width() - m_aiSpinner->width()) / 2,
                      (m_ai->sizeHint().height() - m_aiSpinner->height()) / 2);
    m_ai->setToolTip(m_model.aiButtonHelp());
    // Null until the popover was first opened. One that is open shows a new error, or loses an old
    // one, without being reopened.
    if (m_aiPopover)
        m_aiPopover->setError(m_model.aiError());

    const bool focusMode = m_model.isFocusWritingMode();
    // The cast relies on the constructor having given m_focus a DSToolbarButtonStyle; another
    // style there would make it undefined behaviour.
    static_cast<DSToolbarButtonStyle &>(m_focus->buttonStyle()).setActive(focusMode);
    m_focus->styleChanged();
    m_focus->setSymbol(focusMode ? QStringLiteral("arrow.down.right.and.arrow.up.left")
                                 : QStringLiteral("arrow.up.left.and.arrow.down.right"),
                       symbolSize);
    m_focus->setToolTip(focusMode ? QStringLiteral("显示时间线") : QStringLiteral("专注输入"));

    const int count = m_model.inputCharCount();
    // An empty composer shows no count, yet minimumSizeHint still reserves its room, so the first
    // character does not widen the row.
    m_charCount->setVisible(count >= 1);
    m_charCount->setText(QString::number(count) + QStringLiteral(" 字"));
    QPalette colors = m_charCount->palette();
    colors.setColor(QPalette::WindowText, DS::Colors::tertiaryText());
    // Set on each refresh, because a theme change also runs through here and brings another
    // colour.
    m_charCount->setPalette(colors);

    // Two separate states: with something to send but sending held back, the button is ready and
    // disabled at once.
    m_send->setReady(m_model.isReadyToSend());
    m_send->setEnabled(m_model.canSubmit());
}

void ComposerToolbar::openFontSizePopover()
{
    // Made at the first opening and then reused. The QPointer turns null if the popover is
    // destroyed, and the next opening makes a new one.
    if (!m_fontSizePopover) {
        m_fontSizePopover = new ComposerFontSizePopover(m_fontSize);
        connect(m_fontSizePopover, &ComposerFontSizePopover::applyRequested, this, &ComposerToolbar::fontSizeRequested);
    }
    // The body size may have changed since the last opening, so the slider's start is read anew
    // each time.
    m_fontSizePopover->setValue(m_bodyFontSize());
    m_fontSizePopover->showAtAnchor();
}

ComposerPopover *ComposerToolbar::cheatsheetPopover() const
{
    return m_cheatsheet->sheet();
}

bool ComposerToolbar::isCheatsheetShown() const
{
    return m_cheatsheet->isSheetShown();
}

void ComposerToolbar::openAIPopover()
{
    if (!m_aiPopover) {
        m_aiPopover = new ComposerAIPopover(m_ai);
        connect(m_aiPopover, &ComposerAIPopover::actionChosen, &m_model, &ComposerModel::performAI);
    }
    // refresh passes errors only to a popover that exists, so one made just now gets the current
    // error here.
    m_aiPopover->setError(m_model.aiError());
    m_aiPopover->showAtAnchor();
}
