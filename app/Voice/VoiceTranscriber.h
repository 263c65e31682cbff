#pragma once

#include "Voice/TranscriptionResult.h"

#include <QFuture>
#include <QString>
#include <functional>

// Turns an audio file into text with segment times. Callers make a new instance for each
// transcription (so a fresh engine is chosen) and keep it until the future settles.
// Progress and the result arrive on the thread that called transcribeWithTimeline().
class VoiceTranscriber {
public:
    using ProgressHandler = std::function<void(const TranscriptionProgress &progress)>;

    virtual ~VoiceTranscriber() = default;

    // Fails with TranscriberError, or with the error of reading the audio's length; with
    // CancellationError when it was stopped or the user put its upload question off, which
    // callers report to nobody.
    virtual QFuture<TranscriptionResult> transcribeWithTimeline(const QString &filePath,
                                                                ProgressHandler progress = {}) = 0;

    // Stops the transcription under way as soon as it can: its future then fails with
    // CancellationError, or answers all the same when it was nearly done. Nothing by default.
    virtual void cancel() {}

    // Only the text.
    QFuture<QString> transcribe(const QString &filePath)
    {
        return transcribeWithTimeline(filePath).then([](const TranscriptionResult &result) { return result.text; });
    }
};
