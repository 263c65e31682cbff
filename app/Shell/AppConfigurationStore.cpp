#include "Shell/AppConfigurationStore.h"

#include "Core/Concurrency/Background.h"
#include "Core/Extensions/Logger.h"
#include "Core/Extensions/ZaveloError.h"
#include "Core/Storage/KeychainStore.h"
#include "Core/Yaml/YamlNode.h"
#include "Shell/SecretQueue.h"
#include "Shell/SecretStore.h"

#include <QSet>
#include <mutex>
#include <utility>

namespace {
using Account = KeychainStore::Account;
template <typename Record>
using Fields = QList<AppConfigurationStore::SecretField<Record>>;

const QString apiKeyKey = QStringLiteral("apiKey");

// The key first, then the app id, in reading and in writing.
const Fields<TTSConfig> ttsSecrets{{Account::ttsAPIKey, apiKeyKey, &TTSConfig::apiKey},
                                   {Account::ttsAppID, QStringLiteral("appid"), &TTSConfig::appid}};

// The records write their secret fields blank; a file that must keep a secret until the store
// has confirmed it gets it back into its key, every other key as the record writes it.
struct KeptSecretsDocument {
    YamlNode document;
    YamlNode toYaml() const { return document; }
};

YamlNode withKeptSecrets(const YamlNode &mapping, const QHash<QString, QString> &keptByKey)
{
    YamlNode kept = YamlNode::mapping();
    for (const auto &[key, value] : mapping.entries()) {
        const bool isKept = key.isScalar() && keptByKey.contains(key.scalarValue());
        kept.insert(key, isKept ? YamlNode::text(keptByKey.value(key.scalarValue())) : value);
    }
    return kept;
}

template <typename Record>
std::optional<Record> loadRecord(const ConfigStore &files, const QString &filename)
{
    try {
        return files.load<Record>(filename);
    } catch (...) {
        // An unreadable file has been set aside by the store; the default stands in.
    }
    return std::nullopt;
}

// The name the settings give the account's field.
QString secretFieldName(const QString &account)
{
    static const QHash<QString, QString> names{
        {Account::aiAPIKey, QStringLiteral("AI 服务的 API Key")},
        {Account::ttsAppID, QStringLiteral("语音合成的 App ID")},
        {Account::ttsAPIKey, QStringLiteral("语音合成的 API Key")},
        {Account::feishuAppSecret, QStringLiteral("飞书的 App Secret")},
        {Account::dedaoAPIKey, QStringLiteral("得到的 API Key")},
    };
    return names.value(account, account);
}

void logMoveFailure(const QString &account, const QString &filename, const QString &failure)
{
    qCCritical(Logger::storage).noquote() << QStringLiteral("密钥 %1 未能存入钥匙串，%2 保留原值：%3")
                                                 .arg(account, filename, Logger::privateValue(failure));
}
} // namespace

class AppConfigurationStore::StoredWrites {
public:
    void record(quint64 write)
    {
        const std::lock_guard lock(m_mutex);
        m_stored.insert(write);
    }
    bool contains(quint64 write) const
    {
        const std::lock_guard lock(m_mutex);
        return m_stored.contains(write);
    }
    void forget(quint64 write)
    {
        const std::lock_guard lock(m_mutex);
        m_stored.remove(write);
    }

private:
    mutable std::mutex m_mutex;
    QSet<quint64> m_stored;
};

AppConfigurationStore::AppConfigurationStore(ConfigStore files, SecretQueue &secrets, QObject *parent,
                                             TimerKit::Scheduler scheduler)
    : QObject(parent), m_files(std::move(files)), m_secrets(secrets), m_scheduler(std::move(scheduler)),
      m_storedWrites(std::make_shared<StoredWrites>()),
      m_ai{aiFile, {{Account::aiAPIKey, apiKeyKey, &AIConfig::apiKey, &AIConfig::keyScope}}, AIConfig::defaultConfig()},
      m_tts{ttsFile, ttsSecrets, TTSConfig::defaultConfig()},
      m_feishu{feishuFile,
               {{Account::feishuAppSecret, QStringLiteral("appSecret"), &FeishuConfig::appSecret}},
               FeishuConfig::defaultConfig()},
      m_dedao{dedaoFile, {{Account::dedaoAPIKey, apiKeyKey, &DedaoConfig::apiKey}}, DedaoConfig::defaultConfig()}
{
}

QString AppConfigurationStore::saveFailureText(const QString &reason)
{
    return QStringLiteral("保存设置失败：") + reason;
}

QString AppConfigurationStore::silenceText(const QString &account)
{
    return QStringLiteral("%1 尚未保存：系统钥匙串没有响应。钥匙串响应后会自动保存；在此之前退出 Zavelo，这次的修改会丢失。")
        .arg(secretFieldName(account));
}

QString AppConfigurationStore::refusalText(const QString &account, const QString &reason)
{
    return QStringLiteral("%1 未能保存到系统钥匙串：%2。\n重新打开 Zavelo 后，这次的修改不会保留；请在钥匙串可用后重新填写。")
        .arg(secretFieldName(account), reason.isEmpty() ? QStringLiteral("系统钥匙串拒绝了操作") : reason);
}

QString AppConfigurationStore::unsavedAtQuitText(const QStringList &accounts)
{
    QStringList names;
    for (const QString &account : accounts)
        names.append(secretFieldName(account));
    return QStringLiteral("上次退出时，%1 还没有保存到系统钥匙串（钥匙串没有响应），这次修改已丢失，请重新填写。")
        .arg(names.join(QStringLiteral("、")));
}

QStringList AppConfigurationStore::unsavedAtQuit() const
{
    QStringList unsaved;
    for (auto account = m_accounts.cbegin(); account != m_accounts.cend(); ++account) {
        const AccountState &state = account.value();
        // A refusal that reached the main thread was told already.
        if (state.latestWrite > state.latestAnswered && !m_storedWrites->contains(state.latestWrite))
            unsaved.append(account.key());
    }
    unsaved.sort();
    return unsaved;
}

AppConfiguration AppConfigurationStore::loadAtStart()
{
    AppConfiguration configuration;
    configuration.aiConfig = load(m_ai);
    configuration.ttsConfig = load(m_tts);
    configuration.displayConfig =
        loadRecord<DisplayConfig>(m_files, displayFile).value_or(DisplayConfig::defaultConfig());
    configuration.feishuConfig = load(m_feishu);
    configuration.dedaoConfig = load(m_dedao);
    settleAtStart(m_ai, FileSecrets::movedFirst);
    settleAtStart(m_tts, FileSecrets::movedFirst);
    // A secret still in these two files moves into the store too, but one already stored wins.
    settleAtStart(m_feishu, FileSecrets::storedFirst);
    settleAtStart(m_dedao, FileSecrets::storedFirst);
    return configuration;
}

template <typename Record>
Record AppConfigurationStore::load(RecordFile<Record> &file)
{
    const std::optional<Record> loaded = loadRecord<Record>(m_files, file.filename);
    file.loaded = loaded.has_value();
    if (loaded)
        file.last = *loaded;
    return file.last;
}

template <typename Record>
void AppConfigurationStore::settleAtStart(RecordFile<Record> &file, FileSecrets order)
{
    struct InFile {
        QString account;
        QString value;
        QString scope;
    };
    QList<InFile> inFile;
    for (const SecretField<Record> &field : file.fields) {
        const QString &value = file.last.*field.member;
        AccountState &account = m_accounts[field.account];
        account.startValue = value;
        account.keptInFile = value;
        // A secret the file holds is the running value while it moves; a blank one is read.
        account.awaitingRead = value.isEmpty() || order == FileSecrets::storedFirst;
        const QString scope = field.scope ? (file.last.*field.scope)() : QString();
        if (!value.isEmpty()) {
            account.known = value;
            account.knownScope = scope;
        }
        inFile.append({field.account, value, scope});
    }
    m_secrets.runThen(
        this,
        [inFile, order, adoptsUnscoped = file.loaded](SecretStore &store) {
            QList<StartAnswer> answers;
            for (const auto &[account, value, scope] : inFile) {
                StartAnswer answer;
                answer.account = account;
                answer.scope = scope;
                if (value.isEmpty() || order == FileSecrets::storedFirst) {
                    answer.read = readForScope(store, account, scope, adoptsUnscoped, answer);
                    const bool storeHoldsOne = answer.read && !answer.read->isEmpty();
                    // Nothing to move, a stored secret that wins, or a store that could not say.
                    if (value.isEmpty() || storeHoldsOne || !answer.read) {
                        answer.holdsValue = storeHoldsOne;
                        answers.append(answer);
                        continue;
                    }
                    answer.read.reset(); // nothing stored: the file's secret moves, and stays in hand
                }
                answer.moved = true;
                answer.holdsValue = store.setSecret(value, account, scope) && store.string(account) == value;
                if (!answer.holdsValue)
                    answer.moveFailure = store.lastFailure();
                answers.append(answer);
            }
            return answers;
        },
        [this, &file](QFuture<QList<StartAnswer>> answers) { takeStartAnswers(file, answers); });
}

std::optional<QString> AppConfigurationStore::readForScope(SecretStore &store, const QString &account,
                                                           const QString &scope, bool adoptsUnscoped,
                                                           StartAnswer &answer)
{
    const std::optional<SecretStore::Secret> stored = store.secret(account);
    if (!stored && !store.lastFailure().isEmpty())
        return std::nullopt;
    if (!stored)
        return QString();
    if (scope.isEmpty() || stored->value.isEmpty() || stored->scope == scope)
        return stored->value;
    SecretStore::Secret withheld = *stored;
    if (stored->scope.isEmpty()) {
        // Kept for this record from now on, or for nobody when no settings file tells whose it
        // is (a file saved here later must not claim it); a store that does not take the
        // scope is asked again at the next start.
        store.setSecret(stored->value, account, adoptsUnscoped ? scope : AppConfigurationStore::unownedScope);
        if (adoptsUnscoped)
            return stored->value;
        withheld.scope = AppConfigurationStore::unownedScope;
    }
    answer.withheld = withheld;
    return QString();
}

template <typename Record>
void AppConfigurationStore::takeStartAnswers(RecordFile<Record> &file, QFuture<QList<StartAnswer>> answered)
{
    QList<StartAnswer> answers;
    try {
        answers = answered.result();
    } catch (...) {
        // No answer: the values in hand stand, and nothing leaves the file.
    }
    bool arrived = false;
    bool fileMayShrink = false;
    for (const StartAnswer &answer : answers) {
        AccountState &account = m_accounts[answer.account];
        if (answer.read) {
            // Out of date once a value was written since.
            if (account.awaitingRead) {
                account.arrived = SecretStore::Secret{*answer.read, answer.scope};
                account.known = answer.read;
                account.knownScope = answer.scope;
                account.withheld = answer.withheld;
                arrived = true;
            }
            account.awaitingRead = false;
        } else if (answer.moved) {
            account.awaitingRead = false;
        }
        if (answer.holdsValue && !account.keptInFile.isEmpty()) {
            account.keptInFile.clear();
            fileMayShrink = true;
        }
        if (answer.moveFailure) {
            logMoveFailure(answer.account, file.filename, *answer.moveFailure);
            if (account.known == account.startValue)
                account.known.reset(); // the next save tries again
        }
    }
    if (fileMayShrink)
        writeFile(file);
    if (arrived)
        Q_EMIT secretsArrived();
}

AppConfiguration AppConfigurationStore::withArrivedSecrets(AppConfiguration configuration)
{
    takeArrived(m_ai, configuration.aiConfig);
    takeArrived(m_tts, configuration.ttsConfig);
    takeArrived(m_feishu, configuration.feishuConfig);
    takeArrived(m_dedao, configuration.dedaoConfig);
    // The record may have been switched to the secret's scope before the store answered.
    return withSecretsOfScope(std::move(configuration));
}

AppConfiguration AppConfigurationStore::withSecretsOfScope(AppConfiguration configuration)
{
    // Only the AI record keeps its secret with a scope.
    takeWithheld(m_ai, configuration.aiConfig);
    return configuration;
}

template <typename Record>
void AppConfigurationStore::takeWithheld(const RecordFile<Record> &file, Record &record)
{
    for (const SecretField<Record> &field : file.fields) {
        const auto account = m_accounts.find(field.account);
        if (!field.scope || account == m_accounts.end() || !account->withheld)
            continue;
        const QString scope = (record.*field.scope)();
        if (!(record.*field.member).isEmpty() || account->withheld->scope != scope)
            continue;
        record.*field.member = account->withheld->value;
        account->known = account->withheld->value;
        account->knownScope = scope;
        account->withheld.reset();
    }
}

template <typename Record>
void AppConfigurationStore::takeArrived(const RecordFile<Record> &file, Record &record)
{
    for (const SecretField<Record> &field : file.fields) {
        AccountState &account = m_accounts[field.account];
        if (!account.arrived)
            continue;
        const SecretStore::Secret arrived = *std::exchange(account.arrived, std::nullopt);
        if (record.*field.member != account.startValue)
            continue;
        // Read for the provider and address the record had at start: one switched since must
        // not carry the key to its new service; the key waits for its own.
        if (field.scope && (record.*field.scope)() != arrived.scope) {
            if (!arrived.value.isEmpty())
                account.withheld = arrived;
            continue;
        }
        record.*field.member = arrived.value;
    }
}

void AppConfigurationStore::saveAll(const AppConfiguration &configuration)
{
    save(m_ai, configuration.aiConfig);
    save(m_tts, configuration.ttsConfig);
    watchFileWrite(displayFile, m_files.save(configuration.displayConfig, displayFile));
    save(m_feishu, configuration.feishuConfig);
    save(m_dedao, configuration.dedaoConfig);
}

template <typename Record>
void AppConfigurationStore::save(RecordFile<Record> &file, const Record &record)
{
    for (const SecretField<Record> &field : file.fields)
        writeSecret(file, field.account, record.*field.member, field.scope ? (record.*field.scope)() : QString());
    file.last = record;
    writeFile(file);
}

template <typename Record>
void AppConfigurationStore::writeFile(const RecordFile<Record> &file)
{
    QHash<QString, QString> keptByKey;
    for (const SecretField<Record> &field : file.fields) {
        const QString &kept = m_accounts.value(field.account).keptInFile;
        if (!kept.isEmpty())
            keptByKey.insert(field.key, kept);
    }
    if (keptByKey.isEmpty())
        watchFileWrite(file.filename, m_files.save(file.last, file.filename));
    else
        watchFileWrite(file.filename,
                       m_files.save(KeptSecretsDocument{withKeptSecrets(file.last.toYaml(), keptByKey)}, file.filename));
}

template <typename Record>
void AppConfigurationStore::writeSecret(const RecordFile<Record> &file, const QString &account, const QString &value,
                                        const QString &scope)
{
    AccountState &state = m_accounts[account];
    // Not read yet, and not changed: an empty field here is no choice of the user's.
    if (state.awaitingRead && value == state.startValue)
        return;
    // Nor is one left empty where the stored secret is another record's.
    if (state.withheld && value.isEmpty())
        return;
    if (state.known == value && (value.isEmpty() || state.knownScope == scope))
        return;
    state.known = value;
    state.knownScope = scope;
    state.withheld.reset();
    state.awaitingRead = false; // what the read would give is now out of date
    state.arrived.reset();
    const bool confirm = !state.keptInFile.isEmpty() && !value.isEmpty();
    const quint64 write = ++m_writesQueued;
    state.latestWrite = write;
    m_secrets.runThen(
        this,
        [account, value, scope, confirm, write, stored = m_storedWrites](SecretStore &store) {
            WriteAnswer answer;
            answer.confirmed =
                store.setSecret(value, account, scope) && (!confirm || store.string(account) == value);
            if (answer.confirmed)
                stored->record(write);
            else
                answer.failure = store.lastFailure();
            return answer;
        },
        [this, &file, account, value, write](QFuture<WriteAnswer> answer) {
            takeWriteAnswer(file, account, value, write, answer);
        });
    m_scheduler(this, silenceNoticeDelay, [this, account, write] { noticeSilence(account, write); });
}

void AppConfigurationStore::noticeSilence(const QString &account, quint64 write)
{
    AccountState &state = m_accounts[account];
    if (state.latestAnswered >= write || state.silenceTold)
        return;
    state.silenceTold = true;
    qCWarning(Logger::storage).noquote() << QStringLiteral("钥匙串项 %1 的写入仍未得到响应").arg(account);
    Q_EMIT secretNotStored(silenceText(account));
}

template <typename Record>
void AppConfigurationStore::takeWriteAnswer(const RecordFile<Record> &file, const QString &account, const QString &value,
                                            quint64 write, QFuture<WriteAnswer> answered)
{
    WriteAnswer answer;
    try {
        answer = answered.result();
    } catch (...) {
        answer.failure = ZaveloError::describe(std::current_exception());
    }
    m_storedWrites->forget(write);
    AccountState &state = m_accounts[account];
    state.latestAnswered = std::max(state.latestAnswered, write);
    if (state.latestAnswered == state.latestWrite)
        state.silenceTold = false;
    if (!answer.confirmed) {
        qCCritical(Logger::storage).noquote()
            << QStringLiteral("钥匙串项 %1 写入失败：%2").arg(account, Logger::privateValue(answer.failure));
        if (state.known == value)
            state.known.reset(); // the next save tries again
        // A change made since has its own answer coming.
        if (write == state.latestWrite)
            Q_EMIT secretNotStored(refusalText(account, answer.failure));
        return;
    }
    if (!state.keptInFile.isEmpty()) {
        state.keptInFile.clear();
        writeFile(file);
    }
}

void AppConfigurationStore::watchFileWrite(const QString &filename, QFuture<void> written)
{
    // Through the event queue even when the write has already ended, so the failures of one
    // save are reported in the order its files were written.
    Background::thenLater(written, this, [this, filename](QFuture<void> done) {
        try {
            done.waitForFinished();
        } catch (...) {
            const QString reason = ZaveloError::describe(std::current_exception());
            qCCritical(Logger::storage).noquote()
                << QStringLiteral("保存配置文件 %1 失败：%2").arg(filename, Logger::privateValue(reason));
            if (!ConfigStore::failedForMaintenance(std::current_exception()))
                Q_EMIT saveFailed(saveFailureText(reason));
        }
    });
}
