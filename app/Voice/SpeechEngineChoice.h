#pragma once

#include "AI/Records/AIConfig.h"
#include "Voice/OpenAITranscriptionEngine.h"
#include "Voice/PocketSphinxEngine.h"

#include <memory>

// Picks the recognition engine for one transcription: the local model when one is
// installed, else the user's online service when it can transcribe, else none.
struct SpeechEngineChoice {
    QString modelFolder = PocketSphinxEngine::standardModelFolder();
    AIConfig aiConfig;
    OpenAITranscriptionEngine::ConsentPrompt consentPrompt;

    // Null when neither is set up.
    std::unique_ptr<SpeechRecognitionEngine> make() const;
};
