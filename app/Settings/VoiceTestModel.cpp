/*
 * Edits the speech settings and runs the voice test, one at a time. A test passes from testVoice
 * to synthesized to finish through callbacks bound to this object, and m_testing stays set along
 * the way so that canTest refuses a second run. Failed synthesis, failed loading and success all
 * end in finish, which must run before another test can start.
 */
#include "Settings/VoiceTestModel.h"

#include "Core/Extensions/ZaveloError.h"
#include "Editor/Media/AudioPlaybackEngine.h"
#include "Settings/SettingsModel.h"

#include <algorithm>
#include <cmath>

VoiceTestModel::VoiceTestModel(SettingsModel &settings, Synthesis synthesis, AudioPlaybackEngine &engine,
                               QObject *parent)
    : QObject(parent), m_settings(settings), m_synthesis(std::move(synthesis)), m_engine(engine)
{
    connect(&m_settings, &SettingsModel::recordsChanged, this, &VoiceTestModel::configChanged);
}

VoiceTestModel::~VoiceTestModel()
{
    if (m_player)
        m_player->stop();
}

TTSConfig VoiceTestModel::config() const
{
    return m_settings.configuration().ttsConfig;
}

void VoiceTestModel::edit(const std::function<void(TTSConfig &)> &change)
{
    AppConfiguration configuration = m_settings.configuration();
    const TTSConfig before = configuration.ttsConfig;
    change(configuration.ttsConfig);
    if (configuration.ttsConfig == before)
        return;
    // Read before the write, because canTest looks at the settings themselves; only a flip, such
    // as the key going from empty to filled, is signalled.
    const bool couldTest = canTest();
    m_settings.setConfiguration(configuration);
    if (canTest() != couldTest)
        Q_EMIT testChanged();
}

void VoiceTestModel::setAppId(const QString &appId)
{
    edit([&appId](TTSConfig &c) { c.appid = appId; });
}

void VoiceTestModel::setApiKey(const QString &key)
{
    edit([&key](TTSConfig &c) { c.apiKey = key; });
}

void VoiceTestModel::setVoiceType(const QString &voiceType)
{
    edit([&voiceType](TTSConfig &c) { c.voiceType = voiceType; });
}

void VoiceTestModel::setSpeedRatio(double ratio)
{
    // Clamped as whole tenths: 1.26 becomes 13 and is stored as 1.3, while 0.32 becomes 3, is
    // raised to 5 and gives 0.5. Equal steps give equal doubles, so edit can recognise an
    // unchanged speed.
    const double tenths = std::clamp(std::round(ratio * 10), minimumSpeed * 10, maximumSpeed * 10);
    edit([tenths](TTSConfig &c) { c.speedRatio = tenths / 10; });
}

QString VoiceTestModel::speedText(double ratio)
{
    return QString::asprintf("%.1f", ratio);
}

void VoiceTestModel::setSample(const QString &sample)
{
    const bool couldTest = canTest();
    m_sample = sample;
    if (canTest() != couldTest)
        Q_EMIT testChanged();
}

bool VoiceTestModel::canTest() const
{
    return !m_testing && !config().apiKey.isEmpty() && !m_sample.trimmed().isEmpty();
}

void VoiceTestModel::testVoice()
{
    if (!canTest())
        return;
    // Set before the signal, so listeners that ask canTest already get false.
    m_testing = true;
    m_result.reset();
    Q_EMIT testChanged();
    // A test still running when the sheet closes runs on; its outcome is dropped.
    m_synthesis(config(), m_sample.trimmed()).then(this, [this](QFuture<QString> done) {
        QString path;
        try {
            // Rethrows what the synthesis failed with; the handler takes the future, not the path,
            // so it runs on failure too.
            path = done.result();
        } catch (...) {
            finish(QStringLiteral("✗ ") + ZaveloError::describe(std::current_exception()));
            return;
        }
        synthesized(path);
    });
}

void VoiceTestModel::synthesized(const QString &path)
{
    m_engine.open(path, this, [this](std::unique_ptr<AudioPlayback> playback, const QString &error) {
        if (!playback) {
            finish(QStringLiteral("✗ ") + error);
            return;
        }
        if (m_player) {
            m_player->stop();
            m_player.reset();
        }
        m_player = std::move(playback);
        m_player->play();
        finish(QStringLiteral("✓ 朗读成功"));
    });
}

void VoiceTestModel::finish(const QString &result)
{
    m_result = result;
    // Lowered before the signal, or listeners would still find testing refused.
    m_testing = false;
    Q_EMIT testChanged();
}

VoiceTestModel::Synthesis VoiceTestModel::clientSynthesis(SpeechSynthesisClient::Setup setup)
{
    return [setup](const TTSConfig &config, const QString &sample) {
        auto *client = new SpeechSynthesisClient(config, setup);
        return client->synthesizeToFile(sample).then(client, [client](QFuture<QString> done) {
            // Reached on success and failure alike, so each request's client is released; result()
            // then hands on the path or rethrows to testVoice.
            client->deleteLater();
            return done.result();
        });
    };
}
