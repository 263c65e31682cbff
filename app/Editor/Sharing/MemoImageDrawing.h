#pragma once

#include "Editor/Sharing/MemoImageContent.h"
#include "Editor/Sharing/MemoImageRenderer.h"

#include <functional>

class QObject;

// A memo image drawn once its diagrams have their snapshots. Each snapshot can take seconds,
// so they are rendered one after another and, before each, the image is checked against the
// height bound with the diagrams still missing counted as nothing: a memo too tall for an
// image is refused as soon as that is certain (before any diagram when its text alone is too
// tall), not after every diagram was rendered. Main thread.
namespace MemoImageDrawing {

using Done = std::function<void(const MemoImageRenderer::Result &result)>;

// `done` runs once, with the image or why there is none; not at all when `owner` (if given)
// is gone by then.
void draw(const MemoImageContent &content, QObject *owner, Done done);

} // namespace MemoImageDrawing
