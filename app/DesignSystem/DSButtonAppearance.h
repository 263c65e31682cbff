#pragma once

#include <QColor>
#include <QFont>
#include <QMarginsF>
#include <QSizeF>
#include <optional>

namespace DS {

// What a button style looks at when it draws.
struct ButtonState {
    bool enabled = true;
    bool pressed = false;
    bool hovered = false;
};

// What a button style draws: the label's font and colour, a rounded background and the
// opacity of the whole button.
struct ButtonAppearance {
    std::optional<QFont> font;       // none: the label keeps its font
    std::optional<QColor> foreground; // none: the label keeps its colour
    QColor background = Qt::transparent;
    qreal cornerRadius = 0;
    qreal opacity = 1.0;
    QMarginsF padding;
    QSizeF minimumSize;
};

} // namespace DS
