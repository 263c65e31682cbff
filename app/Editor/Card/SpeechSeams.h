#pragma once

#include "AI/Records/TTSConfig.h"
#include "Editor/Card/SpeechTranscriber.h"
#include "Editor/Card/TTSService.h"

#include <functional>
#include <memory>

// The speech services a memo card uses, provided by the application. Each may be absent:
// without a transcriber the audio rows offer no transcription, without a synthesiser the
// card offers no read-aloud. Registered at start-up; tests register fakes and clear them.
struct SpeechSeams {
    using TranscriberFactory = std::function<std::unique_ptr<SpeechTranscriber>()>;
    using SynthesizerFactory = std::function<std::unique_ptr<TTSService>(const TTSConfig &config)>;

    TranscriberFactory transcriber;
    SynthesizerFactory speechSynthesizer;

    // What the application registered; empty until it does.
    static const SpeechSeams &registered();
    // An empty factory removes the registration.
    static void registerTranscriber(TranscriberFactory factory);
    static void registerSpeechSynthesizer(SynthesizerFactory factory);
};
