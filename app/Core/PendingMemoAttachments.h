#pragma once

#include "Core/Models/MemoFrontmatter.h"

#include <QStringList>

// The attachments an editor saves.
namespace PendingMemoAttachments {

// The pending names unchanged, then each transcribed audio name they lack, sorted: a
// recording with a transcript is never left behind.
QStringList merged(const QStringList &pendingAttachments, const TranscriptMap &mergedAudioTranscripts);

} // namespace PendingMemoAttachments
