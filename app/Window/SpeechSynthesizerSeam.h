#pragma once

#include "AI/SpeechSynthesisClient.h"
#include "Editor/Card/TTSService.h"

// The memo card's read-aloud over the speech-synthesis client: one per read-aloud, built
// from the settings of that moment.
class SpeechSynthesizerSeam : public TTSService {
public:
    explicit SpeechSynthesizerSeam(const TTSConfig &config, const QString &serviceRoot = SpeechSynthesisRequest::serviceRoot);

    QFuture<QString> synthesizeLongText(const QString &text) override;

    // Registers it with the card's speech seams; `serviceRoot` is for tests.
    static void install(const QString &serviceRoot = SpeechSynthesisRequest::serviceRoot);

private:
    SpeechSynthesisClient m_client;
};
