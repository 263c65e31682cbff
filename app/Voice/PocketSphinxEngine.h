#pragma once

#include "Voice/SpeechRecognitionEngine.h"

#include <QStringList>
#include <optional>

// Recognition on this computer with a pocketsphinx model the user installs: an acoustic
// model folder (holding "mdef"), one language model (".lm", ".lm.bin" or ".DMP") and one
// dictionary (".dic" or ".dict"). Needs no permission. The text has no punctuation.
class PocketSphinxEngine : public SpeechRecognitionEngine {
public:
    struct Model {
        QString acousticModel;
        QString languageModel;
        QString dictionary;
        int sampleRate = 16000; // from the acoustic model's feat.params when it names one
    };

    // "<AppLocalDataLocation>/speech-models/zh-Hans".
    static QString standardModelFolder();
    // The model in `folder`, when it holds exactly the pieces above.
    static std::optional<Model> findModel(const QString &folder);

    // Without a model the engine is unavailable.
    explicit PocketSphinxEngine(std::optional<Model> model);

    QFuture<TranscriptionConsent::Answer> requestAuthorization() override;
    bool isAvailable() const override;
    TranscriptionResult recognize(const QString &filePath, double timeOffset,
                                  const CancellationToken &cancellation) override;

    // The recognised words as text: fillers ("<s>", "<sil>", "[NOISE]", "++...++") and
    // alternative-pronunciation markers ("(2)") dropped, a space only between words that
    // are not both Chinese.
    static QString joinWords(const QStringList &words);
    // A word as shown, or an empty text for a filler.
    static QString shownWord(const QString &word);

private:
    std::optional<Model> m_model;
};
