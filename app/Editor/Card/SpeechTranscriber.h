#pragma once

#include "Core/Models/AudioTranscript.h"

#include <QFuture>
#include <QString>

// Turns an audio file into Simplified Chinese text with segment times. The application
// provides the implementation (SpeechSeams); each transcription uses a new instance.
class SpeechTranscriber {
public:
    struct TranscriptionResult {
        QString text;
        AudioTranscript transcript;
        // Pieces of the audio that could not be recognised, of all pieces.
        int failedSegmentCount = 0;
        int totalSegmentCount = 0;
    };

    virtual ~SpeechTranscriber() = default;

    // Finishes on any thread with the result, or fails with a ZaveloError whose text is
    // the reason shown to the user; with CancellationError when it was called off (its
    // upload question closed without an answer), which is shown to nobody.
    virtual QFuture<TranscriptionResult> transcribeWithTimeline(const QString &filePath) = 0;
};
