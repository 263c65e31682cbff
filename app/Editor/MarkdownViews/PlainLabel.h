#pragma once

#include <QColor>
#include <QFont>
#include <QLabel>
#include <functional>

// A label that always shows its text as written: never rich text, so Markdown, HTML tags
// and memo text show literally. Its colour is the one `color` reads from the theme in force
// (a DS::Colors accessor, or a function deriving a colour from them), again at each change.
class PlainLabel : public QLabel {
    Q_OBJECT

public:
    PlainLabel(const QString &text, const QFont &font, std::function<QColor()> color, QWidget *parent = nullptr);

    void setColor(std::function<QColor()> color);

private:
    void applyColor();

    std::function<QColor()> m_color;
};
