#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QSize>
#include <QString>

// The application's bundled symbols ("magnifyingglass", "xmark.circle", "xmark.circle.fill",
// "gearshape", "sidebar.left", "tag.fill"): single-colour drawings, tinted when drawn.
namespace DS::Icons {

// Whether a symbol of that name is bundled.
bool exists(const QString &name);

// The symbol drawn `size` logical pixels large in `color` at the given device pixel ratio;
// a null pixmap for an unknown name.
QPixmap tinted(const QString &name, QSize size, const QColor &color, qreal devicePixelRatio = 1.0);

// The application's own mark, a journal in the accent colour, in its drawn colours at the
// sizes a desktop asks for.
QIcon applicationIcon();

} // namespace DS::Icons
