#pragma once

#include <QColor>

namespace DS {

// The fourteen colours of one colour theme. Both themes are light themes.
struct Palette {
    QColor appBackground;
    QColor sidebarBackground;
    QColor cardBackground;
    QColor elevatedBackground;
    QColor primaryText;
    QColor secondaryText;
    QColor tertiaryText;
    QColor accent;
    QColor tagBackground;
    QColor border;
    QColor error;
    QColor warning;
    QColor success;
    QColor info;

    bool operator==(const Palette &other) const = default;
};

} // namespace DS
