/*
 * Keeps both factories in one function-local static, built on first use, so a registration made
 * during static initialisation already finds it.
 */
#include "Editor/Card/SpeechSeams.h"

namespace {

SpeechSeams &registry()
{
    static SpeechSeams seams;
    return seams;
}

} // namespace

const SpeechSeams &SpeechSeams::registered()
{
    return registry();
}

void SpeechSeams::registerTranscriber(TranscriberFactory factory)
{
    registry().transcriber = std::move(factory);
}

void SpeechSeams::registerSpeechSynthesizer(SynthesizerFactory factory)
{
    registry().speechSynthesizer = std::move(factory);
}
