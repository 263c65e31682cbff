#pragma once

#include "DesignSystem/DSPalette.h"

#include <QColor>

// The named colours the views draw with. Each accessor resolves the current theme anew,
// so a change of the stored theme shows at the next redraw.
namespace DS::Colors {

const Palette &palette();

QColor appBackground();
QColor sidebarBackground();
QColor cardBackground();
QColor elevatedBackground();
QColor primaryText();
QColor secondaryText();
QColor tertiaryText();
QColor accent();
QColor tagBackground();
QColor border();
QColor error();
QColor warning();
QColor success();
QColor info();

// The platform's background of large controls, whatever the theme.
QColor controlBackground();
QColor inputBackground();    // cardBackground
QColor separator();          // border at 0.45
QColor overlayBackground();  // elevatedBackground at 0.96
QColor overlayDark();        // black at 0.55
QColor toastBackground();    // black at 0.7

// `color` with its alpha multiplied by `opacity`.
QColor withOpacity(QColor color, qreal opacity);
// What `color` shows as when laid over `base`: `base`'s own alpha, mixed by `color`'s alpha.
// An outline over an opaque fill drawn in this colour looks the same, and an opaque colour is
// filled by the painting thread itself where Qt hands a translucent fill over many rows to its
// pool threads and waits for them.
QColor laidOver(const QColor &color, const QColor &base);

} // namespace DS::Colors
