/*
 * Adapts the speech-synthesis client to the card's read-aloud interface. install() registers a
 * factory that fixes the service root once but takes the configuration anew on each call, so
 * changed settings reach the next synthesizer without installing again.
 */
#include "Window/SpeechSynthesizerSeam.h"

#include "Editor/Card/SpeechSeams.h"

namespace {
SpeechSynthesisClient::Setup setup(const QString &serviceRoot)
{
    SpeechSynthesisClient::Setup setup;
    setup.serviceRoot = serviceRoot;
    return setup;
}
} // namespace

SpeechSynthesizerSeam::SpeechSynthesizerSeam(const TTSConfig &config, const QString &serviceRoot)
    : m_client(config, setup(serviceRoot))
{
}

QFuture<QString> SpeechSynthesizerSeam::synthesizeLongText(const QString &text)
{
    return m_client.synthesizeLongText(text);
}

void SpeechSynthesizerSeam::install(const QString &serviceRoot)
{
    SpeechSeams::registerSpeechSynthesizer([serviceRoot](const TTSConfig &config) -> std::unique_ptr<TTSService> {
        return std::make_unique<SpeechSynthesizerSeam>(config, serviceRoot);
    });
}
