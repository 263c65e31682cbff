/*
 * Draws a checkable badge and, on each click, opens or closes a popover anchored to it. The
 * popover and its cheatsheet are built on the first opening and reused while they exist. A snippet
 * picked in the sheet leaves through the button's own signal, and the checked state that painting
 * reads follows the sheet.
 */
#include "Editor/DayFeed/MarkdownCheatsheetButton.h"

#include "DesignSystem/DSColors.h"
#include "DesignSystem/DSFonts.h"
#include "Editor/DayFeed/ComposerPopover.h"
#include "Editor/MarkdownViews/MarkdownCheatsheet.h"

#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

MarkdownCheatsheetButton::MarkdownCheatsheetButton(QWidget *parent) : QAbstractButton(parent)
{
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setText(QStringLiteral("MD"));
    connect(this, &QAbstractButton::clicked, this, &MarkdownCheatsheetButton::toggleSheet);
}

QSize MarkdownCheatsheetButton::sizeHint() const
{
    const QFontMetrics metrics(DS::Fonts::ui(11, QFont::Bold));
    // The label's width plus 10, but at least 24: a label 20 wide gives 30, one 12 wide gives 24.
    return {std::max(24, metrics.horizontalAdvance(text()) + 4 + 6), 24};
}

ComposerPopover *MarkdownCheatsheetButton::sheet() const
{
    return m_sheet;
}

bool MarkdownCheatsheetButton::isSheetShown() const
{
    return m_sheet && m_sheet->isVisible();
}

void MarkdownCheatsheetButton::toggleSheet()
{
    if (isSheetShown()) {
        m_sheet->close();
        return;
    }
    if (!m_sheet) {
        m_sheet = new ComposerPopover(this);
        auto *column = new QVBoxLayout(m_sheet->body());
        column->setContentsMargins(0, 0, 0, 0);
        column->addWidget(
            new MarkdownCheatsheet([this](const QString &snippet) { Q_EMIT snippetRequested(snippet); }, m_sheet));
        // Unchecking hangs on the popover's signal, so the badge also resets when the sheet closes
        // by some way other than a click here.
        connect(m_sheet, &ComposerPopover::closed, this, [this] { setChecked(false); });
    }
    setChecked(true);
    m_sheet->showAtAnchor();
}

void MarkdownCheatsheetButton::paintEvent(QPaintEvent *)
{
    using namespace DS::Colors;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (!isEnabled())
        painter.setOpacity(disabledOpacity);
    QPainterPath chip;
    // Inset by half the 0.6 outline, so the stroke is not cut at the widget's edge.
    chip.addRoundedRect(QRectF(rect()).adjusted(0.3, 0.3, -0.3, -0.3), 8, 8);
    if (isChecked()) {
        painter.fillPath(chip, accent());
        painter.setPen(Qt::white);
    } else {
        painter.fillPath(chip, withOpacity(accent(), 0.12));
        painter.setPen(QPen(withOpacity(accent(), 0.35), 0.6));
        painter.drawPath(chip);
        painter.setPen(accent());
    }
    painter.setFont(DS::Fonts::ui(11, QFont::Bold));
    painter.drawText(rect(), Qt::AlignCenter, text());
}
