#pragma once

#include "Voice/TranscriptionConsent.h"
#include "Voice/TranscriptionResult.h"

#include <QFuture>
#include <QString>

class CancellationToken;

// One way of recognising speech in an audio file (a local model, or an online service).
class SpeechRecognitionEngine {
public:
    virtual ~SpeechRecognitionEngine() = default;

    // Whether the user allows this engine to be used; asks once where the engine needs
    // permission. `unanswered` when the question was closed without an answer: nothing is
    // used now, and the next transcription asks again. Called and settled on the
    // transcribing caller's thread.
    virtual QFuture<TranscriptionConsent::Answer> requestAuthorization() = 0;
    // Whether the engine can recognise at all (its model or service is set up).
    virtual bool isAvailable() const = 0;
    // Recognises the whole file, blocking; every segment starts `timeOffset` later than in
    // the file. Runs on a worker thread. Throws TranscriberError (recognitionFailed) or
    // CancellationError.
    virtual TranscriptionResult recognize(const QString &filePath, double timeOffset,
                                          const CancellationToken &cancellation) = 0;
};
