/*
 * Stores a function rather than a colour, so each repaint of the palette asks it afresh.
 */
#include "Editor/MarkdownViews/PlainLabel.h"

#include "DesignSystem/DSThemeChange.h"

PlainLabel::PlainLabel(const QString &text, const QFont &font, std::function<QColor()> color, QWidget *parent)
    : QLabel(parent), m_color(std::move(color))
{
    // QLabel's default, AutoText, would render text that looks like HTML as rich text.
    setTextFormat(Qt::PlainText);
    setText(text);
    setFont(font);
    DSThemeChange::follow(*this, [this] { applyColor(); });
}

void PlainLabel::setColor(std::function<QColor()> color)
{
    m_color = std::move(color);
    applyColor();
}

void PlainLabel::applyColor()
{
    QPalette palette = this->palette();
    palette.setColor(QPalette::WindowText, m_color());
    setPalette(palette);
}
