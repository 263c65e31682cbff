#pragma once

#include "AI/Records/AIConfig.h"
#include "Editor/Card/SpeechTranscriber.h"
#include "Voice/TranscriptionConsent.h"
#include "Voice/VoiceTranscriber.h"

#include <functional>
#include <memory>

class ZaveloApp;

// The application's transcriber: a new one per transcription, its engine chosen from the
// installed speech model and the AI settings of that moment, asking the user in a
// window-modal question before a recording is first sent to an online service. Serves the
// memo card (behind its SpeechTranscriber seam) and the recording controllers.
class SpeechTranscriberSeam : public SpeechTranscriber {
public:
    using SettingsSource = std::function<AIConfig()>;

    explicit SpeechTranscriberSeam(std::unique_ptr<VoiceTranscriber> transcriber);

    QFuture<TranscriptionResult> transcribeWithTimeline(const QString &filePath) override;

    // A transcriber for the settings given; use it on a thread with an event loop.
    static std::unique_ptr<VoiceTranscriber> makeTranscriber(const AIConfig &settings);
    // A transcriber for the installed settings source (main thread); unavailable before
    // install().
    static std::unique_ptr<VoiceTranscriber> makeTranscriber();

    // Registers with the card's speech seams; the settings are read at each transcription.
    static void install(const ZaveloApp &app);
    static void install(SettingsSource settings);

    // Asks on the main thread whether recordings may go to `host`: "允许" allows, "不允许"
    // refuses; Escape or closing the question is no answer.
    static QFuture<TranscriptionConsent::Answer> askConsent(const QString &host);

private:
    std::unique_ptr<VoiceTranscriber> m_transcriber;
};
