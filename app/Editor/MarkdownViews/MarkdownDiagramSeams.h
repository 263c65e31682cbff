#pragma once

#include <QImage>
#include <QString>
#include <QStringList>
#include <functional>

class QWidget;

// Where rendered bodies get their diagrams: a live diagram view for the screen and a
// prepared snapshot for the image export. The diagram subsystem fills both; while a seam is
// empty a diagram shows its source as code.
namespace MarkdownDiagramSeams {

// A view rendering `source`, initially `initialHeight` tall. Its height is its fixed height,
// else its height for the width, else its size hint; it changes it (which updates its
// geometry) once the rendering reports one.
using ViewFactory = std::function<QWidget *(const QString &source, int initialHeight, QWidget *parent)>;
// The snapshot prepared for exactly this source, or a null image.
using SnapshotLookup = std::function<QImage(const QString &source)>;

// Renders the snapshots of `sources` beforehand; `done` runs once each has an image or has
// had its try. Main thread.
using SnapshotPreparer = std::function<void(const QStringList &sources, std::function<void()> done)>;

inline constexpr int initialViewHeight = 260;

void setViewFactory(ViewFactory factory);
const ViewFactory &viewFactory();
void setSnapshotLookup(SnapshotLookup lookup);
QImage snapshot(const QString &source);
void setSnapshotPreparer(SnapshotPreparer preparer);
// Runs `done` at once when there is nothing to prepare or no preparer.
void prepareSnapshots(const QStringList &sources, std::function<void()> done);

} // namespace MarkdownDiagramSeams
