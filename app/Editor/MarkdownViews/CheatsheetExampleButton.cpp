/*
 * Builds a clickable card out of child labels in a column layout and paints only the card's
 * background and outline itself. The size queries are answered from that layout, so the card's
 * height follows the wrapped text. Colours are passed to the labels as functions and read afresh
 * on each paint, not stored here.
 */
#include "Editor/MarkdownViews/CheatsheetExampleButton.h"

#include "DesignSystem/DSColors.h"
#include "DesignSystem/DSFonts.h"
#include "DesignSystem/DSThemeChange.h"
#include "DesignSystem/DSWidgets.h"
#include "Editor/MarkdownViews/MarkdownBlockPainter.h"
#include "Editor/MarkdownViews/PlainLabel.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace {

// Formats a colour for a style sheet, with alpha as a fraction: opaque red gives
// "rgba(255,0,0,1)".
QString rgba(const QColor &color)
{
    return QStringLiteral("rgba(%1,%2,%3,%4)").arg(color.red()).arg(color.green()).arg(color.blue()).arg(color.alphaF());
}

} // namespace

CheatsheetExampleButton::CheatsheetExampleButton(const MarkdownCheatsheetContent::Example &example, QWidget *parent)
    : QAbstractButton(parent)
    , m_example(example)
{
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(8, 8, 8, 8);
    column->setSpacing(6);

    auto *header = new QHBoxLayout;
    header->setSpacing(6);
    header->addWidget(
        new PlainLabel(example.title, DS::Fonts::ui(12, QFont::DemiBold), &DS::Colors::primaryText, this));
    header->addStretch(1);
    header->addWidget(DS::Widgets::symbolLabel(QStringLiteral("plus.circle"), 11, &DS::Colors::tertiaryText, this));
    column->addLayout(header);

    auto *snippet = new PlainLabel(example.snippet, DS::Fonts::mono(11), &DS::Colors::secondaryText, this);
    snippet->setWordWrap(true);
    // A callable instead of a finished string, so the tag background is read whenever the sheet is
    // built.
    DSThemeChange::setStyleSheet(*snippet, [] {
        return QStringLiteral("QLabel { background: %1; border-radius: 6px; padding: 5px 8px; }")
            .arg(rgba(DS::Colors::tagBackground()));
    });
    column->addWidget(snippet);

    auto *note = new PlainLabel(example.note, DS::Fonts::ui(10), &DS::Colors::tertiaryText, this);
    note->setWordWrap(true);
    column->addWidget(note);
}

QSize CheatsheetExampleButton::sizeHint() const
{
    return layout()->sizeHint();
}

QSize CheatsheetExampleButton::minimumSizeHint() const
{
    return layout()->minimumSize();
}

// The snippet and the note wrap, so a narrower card needs more height. Layouts ask for
// heightForWidth only when this returns true.
bool CheatsheetExampleButton::hasHeightForWidth() const
{
    return true;
}

int CheatsheetExampleButton::heightForWidth(int width) const
{
    return layout()->totalHeightForWidth(width);
}

void CheatsheetExampleButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(DS::Colors::appBackground());
    painter.setPen(QPen(DS::Colors::border(), 0.6));
    // The inset is half the pen's width, so the stroke ends at the widget's edge: on a card 100
    // wide the outline runs from 0.3 to 99.7 and the stroke covers 0 to 100.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.3, 0.3, -0.3, -0.3), 8, 8);
}
