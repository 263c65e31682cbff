/*
 * Carries five configuration records between their files and the running configuration, and routes
 * their secret fields through the secret store. Small tables pair each secret's account with a
 * pointer to its member, which lets the same templates serve every record type. At start each
 * record is loaded or defaulted, then its secrets are settled: for the AI and TTS files a secret
 * in the file replaces the stored one, for Feishu and Dedao the stored one wins. Saving stores a
 * record's secrets before its blanked file is written.
 */
#include "AppConfigurationStore.h"

#include "Core/Extensions/Logger.h"
#include "Core/Storage/ConfigStore.h"
#include "Core/Storage/KeychainStore.h"
#include "SecretStore.h"

namespace {
using Account = KeychainStore::Account;

// These tables decide what saveBlank() clears: a secret member left out of its table would be
// written to the file in plain text.
const QList<AppConfigurationStore::SecretField<AIConfig>> &aiSecrets()
{
    static const QList<AppConfigurationStore::SecretField<AIConfig>> fields{{Account::aiAPIKey, &AIConfig::apiKey}};
    return fields;
}

// The key first, then the app id, in reading and in writing.
const QList<AppConfigurationStore::SecretField<TTSConfig>> &ttsSecrets()
{
    static const QList<AppConfigurationStore::SecretField<TTSConfig>> fields{{Account::ttsAPIKey, &TTSConfig::apiKey},
                                                                             {Account::ttsAppID, &TTSConfig::appid}};
    return fields;
}

const QList<AppConfigurationStore::SecretField<FeishuConfig>> &feishuSecrets()
{
    static const QList<AppConfigurationStore::SecretField<FeishuConfig>> fields{
        {Account::feishuAppSecret, &FeishuConfig::appSecret}};
    return fields;
}

const QList<AppConfigurationStore::SecretField<DedaoConfig>> &dedaoSecrets()
{
    static const QList<AppConfigurationStore::SecretField<DedaoConfig>> fields{{Account::dedaoAPIKey, &DedaoConfig::apiKey}};
    return fields;
}
} // namespace

AppConfigurationStore::AppConfigurationStore(const ConfigStore &files, SecretStore &secrets)
    : m_files(files), m_secrets(secrets)
{
}

AppConfiguration AppConfigurationStore::loadAtStart() const
{
    AppConfiguration configuration;
    configuration.aiConfig = loadOrDefault(aiFile, AIConfig::defaultConfig());
    configuration.ttsConfig = loadOrDefault(ttsFile, TTSConfig::defaultConfig());
    configuration.displayConfig = loadOrDefault(displayFile, DisplayConfig::defaultConfig());
    // The display record has no secret fields, so it needs no settling.
    settleSecrets(configuration.aiConfig, aiFile, aiSecrets());
    settleSecrets(configuration.ttsConfig, ttsFile, ttsSecrets());

    // A secret still in these two files moves into the store too, but one already stored wins.
    configuration.feishuConfig = loadOrDefault(feishuFile, FeishuConfig::defaultConfig());
    settleStoredFirst(configuration.feishuConfig, feishuFile, feishuSecrets());
    configuration.dedaoConfig = loadOrDefault(dedaoFile, DedaoConfig::defaultConfig());
    settleStoredFirst(configuration.dedaoConfig, dedaoFile, dedaoSecrets());
    return configuration;
}

void AppConfigurationStore::saveAll(const AppConfiguration &configuration) const
{
    // Secrets are named one by one here, not taken from the tables. A new secret field needs a
    // line here as well as a table entry, or its file copy would be blanked without the value
    // being stored.
    writeSecret(configuration.aiConfig.apiKey, Account::aiAPIKey);
    writeSecret(configuration.ttsConfig.apiKey, Account::ttsAPIKey);
    writeSecret(configuration.ttsConfig.appid, Account::ttsAppID);
    saveBlank(configuration.aiConfig, aiFile, aiSecrets());
    saveBlank(configuration.ttsConfig, ttsFile, ttsSecrets());
    // The empty list is typed in full because a bare pair of braces would give the template
    // nothing to match.
    saveBlank(configuration.displayConfig, displayFile, QList<SecretField<DisplayConfig>>{});
    writeSecret(configuration.feishuConfig.appSecret, Account::feishuAppSecret);
    saveBlank(configuration.feishuConfig, feishuFile, feishuSecrets());
    writeSecret(configuration.dedaoConfig.apiKey, Account::dedaoAPIKey);
    saveBlank(configuration.dedaoConfig, dedaoFile, dedaoSecrets());
}

template<typename Record>
Record AppConfigurationStore::loadOrDefault(const QString &filename, const Record &fallback) const
{
    try {
        // A load that yields no record falls through to the fallback, just as one that throws
        // does.
        if (std::optional<Record> record = m_files.load<Record>(filename))
            return *record;
    } catch (...) {
        // An unreadable file has been set aside by the store; the default stands in.
    }
    return fallback;
}

template<typename Record>
void AppConfigurationStore::settleSecrets(Record &record, const QString &filename,
                                          const QList<SecretField<Record>> &fields) const
{
    bool moved = false;
    bool allConfirmed = true;
    for (const SecretField<Record> &field : fields) {
        const QString &value = record.*field.member;
        // An empty field means the file has no secret, so the stored one must stay. Passing the
        // empty value on would remove that item.
        if (value.isEmpty())
            continue;
        moved = true;
        if (!storeConfirmed(value, field.account)) {
            // One failure keeps the whole file as it is. If the TTS key is confirmed but the app
            // id is not, both stay in the file and the next start tries both again.
            allConfirmed = false;
            qCCritical(Logger::storage).noquote()
                << QStringLiteral("密钥 %1 未能存入钥匙串，%2 保留原值：%3")
                       .arg(field.account, filename, Logger::privateValue(m_secrets.lastFailure()));
        }
    }
    // Blank only once the store holds every secret of the file, or a secret could be lost.
    if (moved && allConfirmed)
        saveBlank(record, filename, fields);
    // The running record keeps what it moved; an empty field takes the store's value.
    for (const SecretField<Record> &field : fields)
        if ((record.*field.member).isEmpty())
            record.*field.member = readSecret(field.account);
}

template<typename Record>
void AppConfigurationStore::settleStoredFirst(Record &record, const QString &filename,
                                              const QList<SecretField<Record>> &fields) const
{
    bool found = false;
    bool allSafe = true;
    for (const SecretField<Record> &field : fields) {
        // This is a reference into the running record, so the assignments below change what the
        // caller gets.
        QString &value = record.*field.member;
        const QString stored = readSecret(field.account);
        if (value.isEmpty()) {
            value = stored;
            continue;
        }
        found = true;
        // With "a" in the file and "b" in the store, the record gets "b" and "a" is dropped when
        // the file is blanked. With nothing stored, "a" goes into the store and stays in the
        // record, even if storing it fails.
        if (!stored.isEmpty()) {
            // The store already keeps this secret: the file's copy is dropped.
            value = stored;
        } else if (!storeConfirmed(value, field.account)) {
            allSafe = false;
            qCCritical(Logger::storage).noquote()
                << QStringLiteral("密钥 %1 未能存入钥匙串，%2 保留原值：%3")
                       .arg(field.account, filename, Logger::privateValue(m_secrets.lastFailure()));
        }
    }
    // A file without secrets is not rewritten, so an ordinary start causes no save here.
    if (found && allSafe)
        saveBlank(record, filename, fields);
}

// The record is taken by value: the fields are cleared in a copy, and the caller's record keeps
// its secrets for the running app. A failed save is logged and goes no further, so callers carry
// on with their next step.
template<typename Record>
void AppConfigurationStore::saveBlank(Record record, const QString &filename,
                                      const QList<SecretField<Record>> &fields) const
{
    for (const SecretField<Record> &field : fields)
        (record.*field.member).clear();
    try {
        m_files.save(record, filename);
    } catch (...) {
        qCCritical(Logger::storage).noquote() << QStringLiteral("保存配置文件 %1 失败：%2")
                                                     .arg(filename, Logger::privateValue(ZaveloError::describe(std::current_exception())));
    }
}

bool AppConfigurationStore::storeConfirmed(const QString &value, const QString &account) const
{
    // The value is read back only if the store accepted it. A read that yields nothing does not
    // equal the value, so it counts as unconfirmed.
    return m_secrets.setString(value, account) && m_secrets.string(account) == value;
}

void AppConfigurationStore::writeSecret(const QString &value, const QString &account) const
{
    // The log names the account and the store's failure, not the secret itself.
    if (!m_secrets.setString(value, account))
        qCCritical(Logger::storage).noquote() << QStringLiteral("钥匙串项 %1 写入失败：%2")
                                                     .arg(account, Logger::privateValue(m_secrets.lastFailure()));
}

QString AppConfigurationStore::readSecret(const QString &account) const
{
    // A missing value becomes an empty string, which the settling functions treat as no secret
    // stored.
    return m_secrets.string(account).value_or(QString());
}
