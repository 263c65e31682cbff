/*
 * Lays out the focus editor's top bar and passes clicks on as request signals; it changes no text
 * itself. The host pushes the state in: date, word count, preview mode, whether the cursor stands
 * in bold, and whether the way back to the input box is offered. The font size button differs from
 * the plain forwarding ones, as it opens a popover whose applied size then leaves as
 * fontSizeRequested. Preview mode disables the editing controls and closes the popovers belonging
 * to them.
 */
#include "Editor/Focus/FocusEditorToolbar.h"

#include "DesignSystem/DSButton.h"
#include "DesignSystem/DSColors.h"
#include "DesignSystem/DSFocusKeeper.h"
#include "DesignSystem/DSFonts.h"
#include "DesignSystem/DSPrimaryButtonStyle.h"
#include "DesignSystem/DSTintedToolbarButtonStyle.h"
#include "Editor/DayFeed/ComposerFontSizePopover.h"
#include "Editor/DayFeed/ComposerPopover.h"
#include "Editor/DayFeed/MarkdownCheatsheetButton.h"
#include "Editor/MarkdownViews/PlainLabel.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>
#include <cmath>

namespace {

constexpr qreal symbolSize = 13;

} // namespace

// The body size is kept as a function and asked again each time the font size popover opens, so a
// size changed meanwhile is picked up. Whatever it captures has to outlive the toolbar's use of
// it.
FocusEditorToolbar::FocusEditorToolbar(std::function<qreal()> bodyFontSize, QWidget *parent)
    : QWidget(parent), m_bodyFontSize(std::move(bodyFontSize))
{
    m_title = new PlainLabel(QStringLiteral("专注编辑"), DS::Fonts::serif(14, QFont::DemiBold),
                             &DS::Colors::primaryText, this);
    m_date = new PlainLabel({}, DS::Fonts::mono(10, QFont::Medium), &DS::Colors::tertiaryText, this);
    m_count = new PlainLabel({}, DS::Fonts::mono(10, QFont::Medium), &DS::Colors::tertiaryText, this);

    m_undo = iconButton(QStringLiteral("arrow.uturn.backward"), QStringLiteral("撤销 Ctrl+Z"));
    m_redo = iconButton(QStringLiteral("arrow.uturn.forward"), QStringLiteral("重做 Shift+Ctrl+Z"));
    // The style gets a function that reads m_cursorInBold, not a fixed colour, so setCursorInBold
    // can change the tint with a repaint and needs no new style.
    m_bold = new DSButton(std::make_unique<DSTintedToolbarButtonStyle>(
                              [this] { return m_cursorInBold ? DS::Colors::accent() : DS::Colors::secondaryText(); }),
                          this);
    m_bold->setSymbol(QStringLiteral("bold"), symbolSize);
    m_bold->setToolTip(QStringLiteral("粗体 Ctrl+B（再按一次取消）"));
    m_fontSize = iconButton(QStringLiteral("textformat"), QStringLiteral("选中文字改字号"));
    m_cheatsheet = new MarkdownCheatsheetButton(this);
    m_cheatsheet->setToolTip(QStringLiteral("Markdown 速查表"));
    m_share = iconButton(QStringLiteral("square.and.arrow.up"), QStringLiteral("分享选中内容（无选区则分享全文）"));
    m_preview = new QPushButton(QStringLiteral("预览"), this);
    m_continue = new QPushButton(QStringLiteral("回到输入框"), this);
    // Stays out of the row until setContinueAvailable(true) shows it.
    m_continue->hide();
    m_cancel = new QPushButton(QStringLiteral("取消"), this);
    m_save = new DSButton(std::make_unique<DSPrimaryButtonStyle>(), this);
    m_save->setText(QStringLiteral("保存"));
    m_save->setFont(DS::Fonts::ui(13, QFont::Medium));
    // Both names carry the same fixed identifier, independent of the visible label.
    m_save->setObjectName(QStringLiteral("zavelo.focusSave"));
    m_save->setAccessibleName(QStringLiteral("zavelo.focusSave"));
    for (QPushButton *button : {m_preview, m_continue, m_cancel}) {
        button->setFont(DS::Fonts::ui(13));
        // Inside a QDialog push buttons are auto-default, and Enter could press one of them; these
        // three opt out.
        button->setAutoDefault(false);
    }

    auto *titleBlock = new QVBoxLayout;
    titleBlock->setSpacing(2);
    titleBlock->addWidget(m_title);
    titleBlock->addWidget(m_date);

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(16, 12, 16, 12);
    row->setSpacing(12);
    row->addLayout(titleBlock);
    // Takes up the spare width, so the title block stays on the left and the controls gather on
    // the right.
    row->addStretch(1);
    for (QWidget *item : std::initializer_list<QWidget *>{m_count, m_undo, m_redo, m_bold, m_fontSize, m_cheatsheet,
                                                           m_share, m_preview, m_continue, m_cancel, m_save})
        row->addWidget(item);

    connect(m_undo, &QAbstractButton::clicked, this, &FocusEditorToolbar::undoRequested);
    connect(m_redo, &QAbstractButton::clicked, this, &FocusEditorToolbar::redoRequested);
    connect(m_bold, &QAbstractButton::clicked, this, &FocusEditorToolbar::boldRequested);
    connect(m_fontSize, &QAbstractButton::clicked, this, &FocusEditorToolbar::openFontSizePopover);
    connect(m_cheatsheet, &MarkdownCheatsheetButton::snippetRequested, this, &FocusEditorToolbar::snippetRequested);
    connect(m_share, &QAbstractButton::clicked, this, &FocusEditorToolbar::shareRequested);
    connect(m_preview, &QAbstractButton::clicked, this, &FocusEditorToolbar::previewToggleRequested);
    connect(m_continue, &QAbstractButton::clicked, this, &FocusEditorToolbar::continueRequested);
    connect(m_cancel, &QAbstractButton::clicked, this, &FocusEditorToolbar::cancelRequested);
    connect(m_save, &QAbstractButton::clicked, this, &FocusEditorToolbar::saveRequested);
    // Gives the label its text from the start, "0 字", before the host has sent a count.
    setWordCount(0);
}

// Makes a button that shows only a symbol, so the tooltip is where its purpose and shortcut are
// spelled out. The toolbar is its parent and deletes it.
DSButton *FocusEditorToolbar::iconButton(const QString &symbol, const QString &help)
{
    auto *button = new DSButton(std::make_unique<DSToolbarButtonStyle>(false), this);
    button->setSymbol(symbol, symbolSize);
    button->setToolTip(help);
    return button;
}

void FocusEditorToolbar::setDateText(const QString &text)
{
    m_date->setText(text);
}

void FocusEditorToolbar::setWordCount(int count)
{
    m_count->setText(QString::number(count) + QStringLiteral(" 字"));
}

void FocusEditorToolbar::setPreviewMode(bool preview)
{
    // These five work on the text being written, which the preview replaces. Sharing, the mode
    // switch, going back, cancel and save remain usable in both modes.
    for (QWidget *control : std::initializer_list<QWidget *>{m_undo, m_redo, m_bold, m_fontSize, m_cheatsheet})
        DSFocusKeeper::setEnabled(*control, !preview);
    // The label names the mode a click leads to, not the present one: 编辑 while previewing, 预览
    // while writing.
    m_preview->setText(preview ? QStringLiteral("编辑") : QStringLiteral("预览"));
    if (preview) {
        // Disabling a button does not close a popover it opened earlier, which could still send a
        // request from there. The pointer is null until the first opening.
        if (m_fontSizePopover)
            m_fontSizePopover->close();
        // The cheatsheet button may have no sheet to return, so the result is checked before it is
        // closed.
        if (ComposerPopover *sheet = m_cheatsheet->sheet())
            sheet->close();
    }
}

void FocusEditorToolbar::setCursorInBold(bool inside)
{
    // The host may report the same state repeatedly; only a real change costs a repaint.
    if (inside == m_cursorInBold)
        return;
    m_cursorInBold = inside;
    m_bold->update();
}

void FocusEditorToolbar::setContinueAvailable(bool available)
{
    DSFocusKeeper::setVisible(*m_continue, available);
}

// Sets the value before showing, so the popover appears with the right number. The size is cut to
// whole points: a body size of 15.5 opens at 15.
void FocusEditorToolbar::openFontSizePopover()
{
    // Built at the first opening and reused afterwards. The connection is made in the same branch,
    // because connecting at each opening would send one applied size several times.
    if (!m_fontSizePopover) {
        m_fontSizePopover = new ComposerFontSizePopover(m_fontSize);
        connect(m_fontSizePopover, &ComposerFontSizePopover::applyRequested, this,
                &FocusEditorToolbar::fontSizeRequested);
    }
    // Always from the configured body size, never from the size chosen last.
    m_fontSizePopover->setValue(std::trunc(m_bodyFontSize()));
    m_fontSizePopover->showAtAnchor();
}

ComposerFontSizePopover *FocusEditorToolbar::fontSizePopover() const
{
    // Null until the popover has been opened once.
    return m_fontSizePopover;
}

ComposerPopover *FocusEditorToolbar::cheatsheetPopover() const
{
    // May be null as well; setPreviewMode checks the same result before using it.
    return m_cheatsheet->sheet();
}

bool FocusEditorToolbar::isCheatsheetShown() const
{
    return m_cheatsheet->isSheetShown();
}

void FocusEditorToolbar::paintEvent(QPaintEvent *)
{
    QPainter(this).fillRect(rect(), DS::Colors::cardBackground());
}
