#pragma once

#include "Core/Models/AudioTranscript.h"

#include <QString>

// The text of one audio file with its timeline, and how many of its pieces failed.
struct TranscriptionResult {
    QString text;
    AudioTranscript transcript; // the same text, segments in time order
    int failedSegmentCount = 0;
    int totalSegmentCount = 1;

    bool isPartial() const { return failedSegmentCount > 0; }
};

// How far a transcription has come: pieces finished (successfully or not) of all pieces,
// and the piece being worked on, in seconds.
struct TranscriptionProgress {
    int completedSegments = 0;
    int totalSegments = 0;
    double segmentStart = 0;
    double segmentEnd = 0;

    // "正在转文字..." for one piece, else "正在转文字 2/5".
    QString message() const
    {
        if (totalSegments < 2)
            return QStringLiteral("正在转文字...");
        return QStringLiteral("正在转文字 %1/%2").arg(completedSegments).arg(totalSegments);
    }

    bool operator==(const TranscriptionProgress &) const = default;
};
