/*
 * Keeps the pending order and appends the missing transcript names in sorted order: pending [b, a]
 * with transcripts for d, a and c gives [b, a, c, d].
 */
#include "Core/PendingMemoAttachments.h"

#include <algorithm>

namespace PendingMemoAttachments {

QStringList merged(const QStringList &pendingAttachments, const TranscriptMap &mergedAudioTranscripts)
{
    QStringList transcribed = mergedAudioTranscripts.keys();
    std::sort(transcribed.begin(), transcribed.end());
    QStringList result = pendingAttachments;
    for (const QString &name : transcribed) {
        if (!result.contains(name))
            result.append(name);
    }
    return result;
}

} // namespace PendingMemoAttachments
