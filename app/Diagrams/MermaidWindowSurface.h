#pragma once

class QWidget;

// A diagram's web view draws into a texture the window composes through a surface of its own
// kind. Put into a window whose native window exists, the first such view makes Qt destroy
// that native window and make it anew: on X11 it gets a new id, loses its maximised state,
// its place and its activation, and a sheet made anew is no longer modal. A window given a
// hidden widget of the same kind before its native window is made has that surface from the
// start, so its first diagram changes nothing about it.
namespace MermaidWindowSurface {

// Before anything makes `window`'s native window; a second call changes nothing.
void prepare(QWidget &window);
// Whether `window` was prepared.
bool isPrepared(const QWidget &window);

} // namespace MermaidWindowSurface
