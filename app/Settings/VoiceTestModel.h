#pragma once

#include "AI/Records/TTSConfig.h"
#include "AI/SpeechSynthesisClient.h"

#include <QFuture>
#include <QObject>
#include <functional>
#include <memory>
#include <optional>

class AudioPlayback;
class AudioPlaybackEngine;
class SettingsModel;

// The speech panel's state: the credentials, voice and speed (edited in the application's
// configuration), the sample text and the voice test that synthesises it and plays it.
// Only once the new sample has loaded does the previous one stop; a failure leaves it
// playing, and the sample stops when this model goes. Every sample file written stays in
// the temporary folder, played, replaced or not. Main thread only.
class VoiceTestModel : public QObject {
    Q_OBJECT
public:
    // Synthesises the sample for a copy of the configuration: the path of a new file.
    using Synthesis = std::function<QFuture<QString>(const TTSConfig &, const QString &sample)>;

    VoiceTestModel(SettingsModel &settings, Synthesis synthesis, AudioPlaybackEngine &engine,
                   QObject *parent = nullptr);
    ~VoiceTestModel() override;

    static inline const QString defaultSample = QStringLiteral("你好，欢迎使用 Zavelo 语音合成。");
    static inline constexpr double minimumSpeed = 0.5;
    static inline constexpr double maximumSpeed = 2.0;

    TTSConfig config() const;
    void setAppId(const QString &appId);
    void setApiKey(const QString &key);
    void setVoiceType(const QString &voiceType);
    // Rounded to the nearest tenth inside 0.5…2.0.
    void setSpeedRatio(double ratio);
    static QString speedText(double ratio);

    QString sample() const { return m_sample; }
    void setSample(const QString &sample);

    bool isTesting() const { return m_testing; }
    std::optional<QString> testResult() const { return m_result; }
    // A key (of any characters) and a sample that is not only blanks; no App ID needed.
    bool canTest() const;
    void testVoice();
    // The sample playing now, if any.
    const AudioPlayback *player() const { return m_player.get(); }

    // The application's synthesis: one request through a client of its own.
    static Synthesis clientSynthesis(SpeechSynthesisClient::Setup setup = {});

Q_SIGNALS:
    void testChanged();
    // The record changed, here or elsewhere (a secret the keyring gave after the sheet opened).
    void configChanged();

private:
    void edit(const std::function<void(TTSConfig &)> &change);
    void synthesized(const QString &path);
    void finish(const QString &result);

    SettingsModel &m_settings;
    Synthesis m_synthesis;
    AudioPlaybackEngine &m_engine;
    QString m_sample = defaultSample;
    bool m_testing = false;
    std::optional<QString> m_result;
    std::unique_ptr<AudioPlayback> m_player;
};
