/*
 * Turns the settings into an engine, searching the model folder anew at each call and handing the
 * consent prompt to the online engine only.
 */
#include "Voice/SpeechEngineChoice.h"

std::unique_ptr<SpeechRecognitionEngine> SpeechEngineChoice::make() const
{
    if (auto model = PocketSphinxEngine::findModel(modelFolder))
        return std::make_unique<PocketSphinxEngine>(std::move(model));
    if (OpenAITranscriptionEngine::canServe(aiConfig))
        return std::make_unique<OpenAITranscriptionEngine>(aiConfig, consentPrompt);
    return nullptr;
}
