/*
 * Edits the AI part of the configuration held by SettingsModel, runs a connection test and manages
 * the upload consent for transcription. No copy of the configuration is kept: reads go through
 * config(), changes through edit() or apply(), and configChanged simply follows the settings'
 * recordsChanged. Test state lives in m_testing and m_result and is announced by testChanged.
 */
#include "Settings/AiSettingsModel.h"

#include "AI/AIProviderSwitch.h"
#include "AI/AIService.h"
#include "Core/Extensions/ZaveloError.h"
#include "Settings/SettingsModel.h"
#include "Voice/OpenAITranscriptionEngine.h"

AiSettingsModel::AiSettingsModel(SettingsModel &settings, ConnectionTest test, QObject *parent)
    : QObject(parent), m_settings(settings), m_test(std::move(test))
{
    connect(&m_settings, &SettingsModel::recordsChanged, this, &AiSettingsModel::configChanged);
}

AIConfig AiSettingsModel::config() const
{
    return m_settings.configuration().aiConfig;
}

// The change is made on a copy and written back only when it differs, so setting a value it
// already has writes nothing.
void AiSettingsModel::edit(const std::function<void(AIConfig &)> &change)
{
    AIConfig changed = config();
    const AIConfig before = changed;
    change(changed);
    if (changed != before)
        apply(changed);
}

void AiSettingsModel::apply(const AIConfig &changed)
{
    // Starts from the whole current configuration, so its other parts are written back as they
    // were.
    AppConfiguration configuration = m_settings.configuration();
    configuration.aiConfig = changed;
    m_settings.setConfiguration(configuration);
}

void AiSettingsModel::takeKeptKey()
{
    // A key filled in is announced as any change of the record.
    m_settings.takeSecretsOfScope();
}

void AiSettingsModel::setWritingAssistant(bool on)
{
    edit([on](AIConfig &c) { c.features.writingAssistant = on; });
}

void AiSettingsModel::setBeautify(bool on)
{
    edit([on](AIConfig &c) { c.features.beautify = on; });
}

void AiSettingsModel::setModelName(const QString &model)
{
    edit([&model](AIConfig &c) { c.model = model; });
}

void AiSettingsModel::setApiKey(const QString &key)
{
    // canTest() depends on whether the key is empty, so going from "" to "k" emits testChanged and
    // going from "k" to "kx" does not. While a test runs it is false before and after.
    const bool couldTest = canTest();
    edit([&key](AIConfig &c) { c.apiKey = key; });
    if (canTest() != couldTest)
        Q_EMIT testChanged();
    // Answers are remembered by host and key, so another key may have another answer.
    Q_EMIT uploadConsentChanged();
}

void AiSettingsModel::setBaseUrlText(const QString &text)
{
    // An empty text is stored as no address at all; baseUrlText() turns it back into an empty one.
    edit([&text](AIConfig &c) { c.baseURL = text.isEmpty() ? std::nullopt : std::optional<QString>(text); });
    Q_EMIT uploadConsentChanged();
}

void AiSettingsModel::finishBaseUrlEdit()
{
    // Done at the end of the edit and not in setBaseUrlText(), so a half-typed address does not
    // fetch a key.
    takeKeptKey();
}

QString AiSettingsModel::baseUrlText() const
{
    return config().baseURL.value_or(QString());
}

void AiSettingsModel::selectProvider(AIConfig::Provider provider)
{
    const std::optional<AIConfig> switched = AIProviderSwitch::choose(config(), provider);
    if (!switched)
        return;
    // The new provider must be in the settings before kept secrets are taken. The old test result
    // is then dropped, as it speaks of the previous provider.
    apply(*switched);
    takeKeptKey();
    m_result.reset();
    Q_EMIT providerChanged();
    Q_EMIT testChanged();
    Q_EMIT uploadConsentChanged();
}

bool AiSettingsModel::canTest() const
{
    return !m_testing && !config().apiKey.isEmpty();
}

void AiSettingsModel::testConnection()
{
    if (!canTest())
        return;
    // Set before the test starts, so canTest() turns false and a second call returns at once until
    // the continuation clears it.
    m_testing = true;
    m_result.reset();
    Q_EMIT testChanged();
    // Passing this as context runs the continuation in this object's thread, and drops it if the
    // object is destroyed first.
    m_test(config()).then(this, [this](QFuture<QString> done) {
        // result() rethrows what the test threw, so success and failure both end in m_result.
        try {
            m_result = QStringLiteral("✓ ") + done.result();
        } catch (...) {
            m_result = QStringLiteral("✗ ") + ZaveloError::describe(std::current_exception());
        }
        m_testing = false;
        Q_EMIT testChanged();
    });
}

QFuture<QString> AiSettingsModel::serviceTest(const AIConfig &config)
{
    return AIService(config).testConnection();
}

std::optional<AiSettingsModel::UploadConsent> AiSettingsModel::uploadConsent() const
{
    const AIConfig settings = config();
    const QString host = OpenAITranscriptionEngine::uploadHost(settings);
    if (host.isEmpty())
        return std::nullopt;
    UploadConsent consent{host};
    // With nothing remembered, the answer keeps its initial value.
    if (const std::optional<bool> kept = TranscriptionConsent::remembered(host, settings.apiKey))
        consent.answer = *kept ? TranscriptionConsent::Answer::allowed : TranscriptionConsent::Answer::refused;
    return consent;
}

void AiSettingsModel::setUploadConsent(TranscriptionConsent::Answer answer)
{
    const std::optional<UploadConsent> consent = uploadConsent();
    if (!consent || consent->answer == answer)
        return;
    const QString key = config().apiKey;
    // Unanswered is kept as the absence of an entry, so it is forgotten and not stored as a
    // refusal.
    if (answer == TranscriptionConsent::Answer::unanswered)
        TranscriptionConsent::forget(consent->host, key);
    else
        TranscriptionConsent::remember(consent->host, key, answer == TranscriptionConsent::Answer::allowed);
    Q_EMIT uploadConsentChanged();
}
