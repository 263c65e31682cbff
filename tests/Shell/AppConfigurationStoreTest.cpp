/*
 * Tests how settings are split between configuration files and a secret store, and that a secret
 * is not lost between the two. loadAtStart() returns the files' values at once while the store is
 * asked on a queue; withArrivedSecrets() later merges the answers into the record in hand;
 * saveAll() writes the files and hands changed secrets to the store. Tests step this exchange with
 * settle(), or hold the fake store to see what happens before it answers. The fake keeps values,
 * scopes and a log of calls, and can be told to fail.
 */
#include "Shell/AppConfigurationStore.h"
#include "Core/Storage/ConfigStore.h"
#include "Core/Storage/ConfigWriteQueue.h"
#include "Core/Storage/DataWriteCoordinator.h"
#include "Shell/SecretQueue.h"
#include "support/FakeSecretStore.h"
#include "support/LogCapture.h"
#include "support/ManualScheduler.h"
#include "support/QtTestPrinters.h"
#include "support/TempRoot.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <gtest/gtest.h>
#include <functional>

namespace {

// Also compared byte for byte with the file on disk, to show that a start left it unchanged.
const QByteArray aiFileWithKey = "provider: claude\nmodel: claude-x\napiKey: sk-old\n"
                                 "features:\n  writingAssistant: false\n  beautify: true\n";

// The quotes make an empty argument an empty YAML string; without them the field would be null.
QByteArray ttsFile(const char *appid, const char *apiKey)
{
    return QByteArray("appid: '") + appid + "'\napiKey: '" + apiKey + "'\nvoiceType: v1\nspeedRatio: 1.5\n";
}

// The secret store, its queue and the configuration files of one root.
struct Configuration {
    // Several of these can be made on one root. They share its files, but each has a fake store
    // and queue of its own, which is how a later start is played.
    explicit Configuration(const TempRoot &root) : files(DiskPaths(root.path())) {}

    // Every call queued so far answered, its answer taken, and the files it led to written.
    void settle()
    {
        // The empty job ends after the calls queued ahead of it, then the posted answers are
        // taken, then the file writes end and their results are taken. What one pass sets off,
        // such as a file blanked after its secret was confirmed, can lead to more work, which the
        // next pass picks up.
        for (int round = 0; round < 3; ++round) {
            queue.run([](SecretStore &) {}).waitForFinished();
            QCoreApplication::sendPostedEvents();
            ConfigWriteQueue::shared().drain();
            QCoreApplication::sendPostedEvents();
        }
    }
    // A start: the files at once, the store's secrets once it has answered.
    AppConfiguration start()
    {
        const AppConfiguration loaded = store.loadAtStart();
        settle();
        // The record loaded first is not changed; the answers are merged into a copy, so a caller
        // has to keep the returned record.
        return store.withArrivedSecrets(loaded);
    }

    // The order matters: the queue refers to the secrets, and the store to the files, the queue
    // and the clock. Each is built after what it uses and destroyed before it.
    ConfigStore files;
    FakeSecretStore secrets;
    SecretQueue queue{secrets};
    ManualScheduler clock;
    AppConfigurationStore store{files, queue, nullptr, clock.scheduler()};
};

class AppConfigurationStoreTest : public ::testing::Test {
protected:
    void writeConfig(const QString &name, const QByteArray &content) const
    {
        root.write(QStringLiteral("_config/") + name, content);
    }
    QByteArray readConfig(const QString &name) const { return root.read(QStringLiteral("_config/") + name); }

    TempRoot root;
    // Declared after root, whose path it needs, and before the references below, which point into
    // it.
    Configuration configuration{root};
    ConfigStore &files = configuration.files;
    FakeSecretStore &secrets = configuration.secrets;
    AppConfigurationStore &store = configuration.store;
    LogCapture log;
};

TEST_F(AppConfigurationStoreTest, MovesAnAIKeyFoundInItsFileIntoTheStore)
{
    writeConfig(AppConfigurationStore::aiFile, aiFileWithKey);

    const AppConfiguration first = configuration.start();
    EXPECT_EQ(first.aiConfig.apiKey, QStringLiteral("sk-old")) << "the running record keeps the key";
    EXPECT_EQ(first.aiConfig.provider, AIConfig::Provider::claude);
    EXPECT_FALSE(first.aiConfig.features.writingAssistant);
    EXPECT_EQ(secrets.values.value(QStringLiteral("Zavelo.aiAPIKey")), QStringLiteral("sk-old"));
    const auto saved = files.load<AIConfig>(AppConfigurationStore::aiFile);
    ASSERT_TRUE(saved);
    EXPECT_TRUE(saved->apiKey.isEmpty());
    EXPECT_EQ(saved->model, QStringLiteral("claude-x"));
    // The raw bytes are searched too, since a parsed record would not show a copy of the key left
    // elsewhere in the file.
    EXPECT_FALSE(readConfig(AppConfigurationStore::aiFile).contains("sk-old"));
    EXPECT_TRUE(log.lines(QtCriticalMsg).isEmpty());

    // The next start finds a blank file and reads the key from the store.
    Configuration next(root);
    // The fake's items live in memory, so they are carried over by hand. The scope goes along
    // because it says which provider and address the key belongs to.
    next.secrets.values = secrets.values;
    next.secrets.scopes = secrets.scopes;
    EXPECT_EQ(next.start().aiConfig.apiKey, QStringLiteral("sk-old"));
}

TEST_F(AppConfigurationStoreTest, AFileKeepsItsSecretUntilTheStoreConfirmsIt)
{
    // A secret moved out of a file is written and then read back, so a read-back that gives
    // nothing must keep the file as it is, just like a refused write.
    for (const auto failure : {FakeSecretStore::Failure::refusesWrites, FakeSecretStore::Failure::readsBackNothing}) {
        SCOPED_TRACE(static_cast<int>(failure));
        const TempRoot otherRoot;
        Configuration failing(otherRoot);
        failing.secrets.failure = failure;
        // A new capture in each round, so the lines counted below belong to this failure alone.
        const LogCapture errors;
        otherRoot.write(QStringLiteral("_config/ai-config.yaml"), aiFileWithKey);
        otherRoot.write(QStringLiteral("_config/tts-config.yaml"), ttsFile("app-1", "tok-1"));

        AppConfiguration loaded = failing.start();
        EXPECT_EQ(loaded.aiConfig.apiKey, QStringLiteral("sk-old")) << "the running value still works";
        EXPECT_EQ(loaded.ttsConfig.apiKey, QStringLiteral("tok-1"));
        EXPECT_EQ(loaded.ttsConfig.appid, QStringLiteral("app-1"));
        EXPECT_EQ(otherRoot.read(QStringLiteral("_config/ai-config.yaml")), aiFileWithKey) << "the file keeps the key";
        EXPECT_EQ(otherRoot.read(QStringLiteral("_config/tts-config.yaml")), ttsFile("app-1", "tok-1"));
        const QStringList lines = errors.lines(QtCriticalMsg);
        // One line for each of the three secrets, in the order AI key, speech key, speech app id.
        // A wrong count must end the test, because the lines are indexed next.
        ASSERT_EQ(lines.size(), 3) << lines.join('\n').toStdString();
        EXPECT_TRUE(lines[0].contains(QStringLiteral("密钥 Zavelo.aiAPIKey 未能存入钥匙串，ai-config.yaml 保留原值")));
        EXPECT_TRUE(lines[1].contains(QStringLiteral("Zavelo.ttsAPIKey")));
        EXPECT_TRUE(lines[2].contains(QStringLiteral("Zavelo.ttsAppID")));

        // A settings save keeps the secret in its file too, while the other fields change.
        loaded.aiConfig.model = QStringLiteral("claude-y");
        failing.store.saveAll(loaded);
        failing.settle();
        const auto saved = failing.files.load<AIConfig>(AppConfigurationStore::aiFile);
        ASSERT_TRUE(saved);
        EXPECT_EQ(saved->apiKey, QStringLiteral("sk-old"));
        EXPECT_EQ(saved->model, QStringLiteral("claude-y"));
        EXPECT_EQ(failing.files.load<TTSConfig>(AppConfigurationStore::ttsFile)->appid, QStringLiteral("app-1"));
    }
}

TEST_F(AppConfigurationStoreTest, SpeechSecretsMoveOrComeFromTheStoreFieldByField)
{
    struct Case {
        const char *name;
        QByteArray file;
        // The items the store holds before the start, by account name.
        QHash<QString, QString> before;
        QString appid;
        QString apiKey;
        // The calls expected for the speech secrets, in order. A `get` right after a `set` of the
        // same account is the read-back that confirms the write.
        QStringList calls;
        // Whether the start changes the file's bytes. In these cases it does so only where the
        // file held a secret that had to be blanked.
        bool rewritten;
    };
    const Case cases[] = {
        {"both empty, no items: nothing written", ttsFile("", ""), {}, {}, {},
         {"get Zavelo.ttsAPIKey", "get Zavelo.ttsAppID"}, false},
        {"both empty, read from the store", ttsFile("", ""),
         {{"Zavelo.ttsAPIKey", "tok-9"}, {"Zavelo.ttsAppID", "app-9"}}, "app-9", "tok-9",
         {"get Zavelo.ttsAPIKey", "get Zavelo.ttsAppID"}, false},
        {"both in the file: key first, then app id", ttsFile("app-1", "tok-1"), {}, "app-1", "tok-1",
         {"set Zavelo.ttsAPIKey", "get Zavelo.ttsAPIKey", "set Zavelo.ttsAppID", "get Zavelo.ttsAppID"}, true},
        // The field the file no longer holds comes from the store instead of staying empty.
        {"only the key in the file", ttsFile("", "tok-2"), {{"Zavelo.ttsAppID", "app-8"}}, "app-8", "tok-2",
         {"set Zavelo.ttsAPIKey", "get Zavelo.ttsAPIKey", "get Zavelo.ttsAppID"}, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one root, so each writes its speech file anew, while the fake store
        // starts out empty with every new Configuration.
        Configuration fresh(root);
        writeConfig(AppConfigurationStore::ttsFile, c.file);
        // Filled before start() queues the first call. By the time the test looks at the fake
        // again, settle() has waited for the queue.
        fresh.secrets.values = c.before;

        const TTSConfig loaded = fresh.start().ttsConfig;
        EXPECT_EQ(loaded.appid, c.appid);
        EXPECT_EQ(loaded.apiKey, c.apiKey);
        EXPECT_EQ(loaded.voiceType, QStringLiteral("v1"));
        EXPECT_EQ(loaded.speedRatio, 1.5);
        // Entry 0 is the AI key's read. The cut to the expected length leaves out the calls for
        // other secrets that follow: for the first case entries 1 and 2 are compared.
        EXPECT_EQ(fresh.secrets.calls.mid(1, c.calls.size()), c.calls) << "after the AI key's read";

        const auto saved = files.load<TTSConfig>(AppConfigurationStore::ttsFile);
        ASSERT_TRUE(saved);
        EXPECT_TRUE(saved->appid.isEmpty() && saved->apiKey.isEmpty());
        EXPECT_EQ(saved->voiceType, QStringLiteral("v1"));
        // Compares bytes, so even a rewrite with equal values but another layout would count as a
        // change.
        EXPECT_EQ(readConfig(AppConfigurationStore::ttsFile) != c.file, c.rewritten);
    }
}

TEST_F(AppConfigurationStoreTest, FeishuAndDedaoSecretsLeaveTheirFilesButAStoredOneWins)
{
    struct Case {
        const char *name;
        // No value means that the store has no item for either account.
        std::optional<QString> stored;
        FakeSecretStore::Failure failure;
        // Expected both as the Feishu secret and as the Dedao key, since the two follow the same
        // rules here.
        QString loaded;
        bool fileBlanked;
    };
    // In the second case the file says "from-file" and the store "stored": the record runs on
    // "stored", and the file is blanked although its value went nowhere. The last case has the
    // same two values, but an unreadable store cannot show that it holds one, so the record runs
    // on "from-file".
    const QList<Case> cases{
        {"moved into an empty store", std::nullopt, FakeSecretStore::Failure::none, QStringLiteral("from-file"), true},
        {"a stored secret wins", QStringLiteral("stored"), FakeSecretStore::Failure::none, QStringLiteral("stored"), true},
        {"kept while the store refuses it", std::nullopt, FakeSecretStore::Failure::refusesWrites, QStringLiteral("from-file"),
         false},
        // Whether one is stored is not known: nothing moves, nothing leaves the file.
        {"kept while the store cannot be read", QStringLiteral("stored"), FakeSecretStore::Failure::failsEverything,
         QStringLiteral("from-file"), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Configuration fresh(root);
        writeConfig(AppConfigurationStore::feishuFile,
                    "appId: cli_1\nappSecret: from-file\nenabled: true\nallowedOpenID: ou_1\n");
        writeConfig(AppConfigurationStore::dedaoFile, "clientId: c1\napiKey: from-file\n");
        fresh.secrets.failure = c.failure;
        if (c.stored) {
            fresh.secrets.values.insert(QStringLiteral("Zavelo.feishuAppSecret"), *c.stored);
            fresh.secrets.values.insert(QStringLiteral("Zavelo.dedaoAPIKey"), *c.stored);
        }

        const AppConfiguration loaded = fresh.start();
        EXPECT_EQ(loaded.feishuConfig.appId, QStringLiteral("cli_1"));
        EXPECT_TRUE(loaded.feishuConfig.enabled);
        EXPECT_EQ(loaded.feishuConfig.appSecret, c.loaded);
        EXPECT_EQ(loaded.dedaoConfig.clientId, QStringLiteral("c1"));
        EXPECT_EQ(loaded.dedaoConfig.apiKey, c.loaded);
        // Checked for a working store only. With failsEverything the fake still holds "stored"
        // while the record runs on "from-file", and with refusesWrites it holds nothing, so
        // neither would match.
        if (c.failure == FakeSecretStore::Failure::none) {
            EXPECT_EQ(fresh.secrets.values.value(QStringLiteral("Zavelo.feishuAppSecret")), c.loaded);
            EXPECT_EQ(fresh.secrets.values.value(QStringLiteral("Zavelo.dedaoAPIKey")), c.loaded);
        }
        EXPECT_EQ(!readConfig(AppConfigurationStore::feishuFile).contains("from-file"), c.fileBlanked);
        EXPECT_EQ(!readConfig(AppConfigurationStore::dedaoFile).contains("from-file"), c.fileBlanked);
        // Blanking the secret must leave the other fields of the file in place.
        EXPECT_TRUE(readConfig(AppConfigurationStore::feishuFile).contains("cli_1"));
    }
}

TEST_F(AppConfigurationStoreTest, UnreadableOrMissingFilesGiveTheDefaults)
{
    // Two kinds of unreadable content: a value of the wrong type and a provider name that does not
    // exist. The remaining files are missing altogether.
    writeConfig(AppConfigurationStore::displayFile, "tagFontSize: [not a number]\n");
    writeConfig(AppConfigurationStore::aiFile, "provider: nobody\n");
    EXPECT_EQ(configuration.start(), AppConfiguration()) << "every record at its default";
}

TEST_F(AppConfigurationStoreTest, ASpeechFileWithoutItsSpeedStartsFromTheDefaultsNotFromItsCredentials)
{
    // The credentials are readable, but speedRatio is missing, and that gives up the whole record.
    // So app-1 and tok-1 reach neither the running configuration nor the store.
    writeConfig(AppConfigurationStore::ttsFile,
                "appid: 'app-1'\napiKey: 'tok-1'\nvoiceType: zh_male_shaonianzixin_uranus_bigtts\n");
    EXPECT_EQ(configuration.start().ttsConfig, TTSConfig::defaultConfig());
    EXPECT_FALSE(secrets.values.contains(QStringLiteral("Zavelo.ttsAPIKey")));
    EXPECT_FALSE(secrets.values.contains(QStringLiteral("Zavelo.ttsAppID")));
}

// Makes four saves in a row: five secrets changed, one emptied, one refused by the store, and the
// refused one again with an unchanged record. The log is cleared before those whose calls are
// compared.
TEST_F(AppConfigurationStoreTest, SaveAllWritesTheChangedSecretsToTheStoreAndBlankFiles)
{
    AppConfiguration edited = configuration.start();
    edited.aiConfig.apiKey = QStringLiteral("sk-new");
    edited.ttsConfig.apiKey = QStringLiteral("tok");
    edited.ttsConfig.appid = QStringLiteral("app");
    edited.displayConfig.bodyFontSize = 18;
    edited.feishuConfig.appId = QStringLiteral("cli");
    edited.feishuConfig.appSecret = QStringLiteral("fs-secret");
    edited.dedaoConfig.apiKey = QStringLiteral("dd");
    // Drops the reads made by the start, so the list below holds the calls of the save alone.
    secrets.calls.clear();

    store.saveAll(edited);
    configuration.settle();
    // There are no reads here: a secret from a save is only written, while one moved out of a file
    // at the start is also read back.
    EXPECT_EQ(secrets.calls, (QStringList{"set Zavelo.aiAPIKey", "set Zavelo.ttsAPIKey", "set Zavelo.ttsAppID",
                                          "set Zavelo.feishuAppSecret", "set Zavelo.dedaoAPIKey"}));
    EXPECT_EQ(secrets.values.value(QStringLiteral("Zavelo.aiAPIKey")), QStringLiteral("sk-new"));
    for (const QString &file : {AppConfigurationStore::aiFile, AppConfigurationStore::ttsFile,
                                AppConfigurationStore::feishuFile, AppConfigurationStore::dedaoFile}) {
        const QByteArray text = readConfig(file);
        EXPECT_FALSE(text.isEmpty()) << file.toStdString();
        // "app" alone would be found in the field name appid, so it is searched for with the line
        // end that would follow it as a value.
        for (const char *secret : {"sk-new", "tok", "app\n", "fs-secret", "dd\n"})
            EXPECT_FALSE(text.contains(secret)) << file.toStdString() << " holds " << secret;
    }
    EXPECT_EQ(files.load<DisplayConfig>(AppConfigurationStore::displayFile)->bodyFontSize, 18);
    Configuration next(root);
    // Only the values are carried over, so the AI key arrives without a scope. The root has its
    // own AI file by now, and for such a root a key without a scope counts as its own.
    next.secrets.values = secrets.values;
    EXPECT_EQ(next.start(), edited) << "the files and the store give back the same configuration";

    // Only what changed goes to the store again; an emptied field removes its item.
    secrets.calls.clear();
    edited.aiConfig.apiKey.clear();
    store.saveAll(edited);
    configuration.settle();
    // Emptying a field is logged as a `set` too; an empty value is what removes the item.
    EXPECT_EQ(secrets.calls, QStringList{"set Zavelo.aiAPIKey"});
    EXPECT_FALSE(secrets.values.contains(QStringLiteral("Zavelo.aiAPIKey")));

    // A write the store refused is tried again by the next save.
    secrets.failure = FakeSecretStore::Failure::refusesWrites;
    edited.dedaoConfig.apiKey = QStringLiteral("dd-2");
    store.saveAll(edited);
    configuration.settle();
    secrets.failure = FakeSecretStore::Failure::none;
    secrets.calls.clear();
    // The record has not changed since the refused save. If a value counted as stored once it had
    // been handed over, nothing would be sent here.
    store.saveAll(edited);
    configuration.settle();
    EXPECT_EQ(secrets.calls, QStringList{"set Zavelo.dedaoAPIKey"});
    EXPECT_EQ(secrets.values.value(QStringLiteral("Zavelo.dedaoAPIKey")), QStringLiteral("dd-2"));
}

const QString aiAccount = QStringLiteral("Zavelo.aiAPIKey");
// A scope is the provider's name, a space and the address in one string, kept beside the key under
// the same account name.
const QString customScope = QStringLiteral("custom http://127.0.0.1:9");
const QString openaiScope = QStringLiteral("openai https://api.openai.com");
// Names the provider and address of customScope and leaves the key empty, so a key found in the
// record after a start must have come from the store.
const QByteArray customAIFile = "provider: custom\nmodel: m\napiKey: ''\nbaseURL: http://127.0.0.1:9\n"
                                "features:\n  writingAssistant: true\n  beautify: true\n";

// The AI key reaches only a record of the provider and address it was stored for. A key an
// older build stored without them is the root's own settings file's, and nobody's without
// one, also once a file is saved there. A save that leaves the field as it came never
// removes the stored key.
TEST_F(AppConfigurationStoreTest, TheAIKeyReachesOnlyTheProviderAndAddressItWasStoredFor)
{
    const struct {
        const char *what;
        QByteArray file; // none when empty
        // Empty stands for a key that has no scope beside it.
        QString storedScope;
        QString runningKey;
        // A key that has a scope keeps it. One without gets its scope at the start: customScope
        // when the root has an AI file, unownedScope when it has none.
        QString scopeAfterStart;
    } cases[] = {
        {"stored for this provider and address", customAIFile, customScope, QStringLiteral("sk-stored"), customScope},
        {"stored for another", customAIFile, openaiScope, QString(), openaiScope},
        {"a root without settings, the key of another", {}, openaiScope, QString(), openaiScope},
        {"stored by an older build, the root's file", customAIFile, QString(), QStringLiteral("sk-stored"), customScope},
        {"stored by an older build, a root without settings", {}, QString(), QString(),
         AppConfigurationStore::unownedScope},
        {"marked as nobody's, a root with settings", customAIFile, AppConfigurationStore::unownedScope, QString(),
         AppConfigurationStore::unownedScope},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Whether the root has a settings file is part of the case, so a shared root would carry a
        // file from one case into the next.
        const TempRoot caseRoot;
        if (!c.file.isEmpty())
            caseRoot.write(QStringLiteral("_config/ai-config.yaml"), c.file);
        Configuration start(caseRoot);
        start.secrets.values.insert(aiAccount, QStringLiteral("sk-stored"));
        if (!c.storedScope.isEmpty())
            start.secrets.scopes.insert(aiAccount, c.storedScope);

        const AppConfiguration running = start.start();
        EXPECT_EQ(running.aiConfig.apiKey, c.runningKey);
        EXPECT_EQ(start.secrets.scopes.value(aiAccount), c.scopeAfterStart);

        // In four of the six cases the record's key is empty at this point. It was empty when the
        // record came from the start, so saving it is no removal.
        start.store.saveAll(running);
        start.settle();
        EXPECT_EQ(start.secrets.values.value(aiAccount), QStringLiteral("sk-stored"));
        EXPECT_EQ(start.secrets.scopes.value(aiAccount), c.scopeAfterStart);
    }
}

// A key saved is kept for the provider and address of the record it was saved with, and
// follows the record to another provider; an emptied field still removes it.
TEST_F(AppConfigurationStoreTest, ASavedAIKeyIsKeptForTheProviderAndAddressOfItsRecord)
{
    writeConfig(AppConfigurationStore::aiFile, customAIFile);
    // The stored key belongs to another provider than the file names, so the start must leave the
    // field empty.
    secrets.values.insert(aiAccount, QStringLiteral("sk-other"));
    secrets.scopes.insert(aiAccount, openaiScope);
    AppConfiguration running = configuration.start();
    ASSERT_TRUE(running.aiConfig.apiKey.isEmpty());

    running.aiConfig.apiKey = QStringLiteral("sk-typed");
    store.saveAll(running);
    configuration.settle();
    // There is one item for each account, so the typed key replaces "sk-other" and takes over the
    // scope of the record it came with.
    EXPECT_EQ(secrets.values.value(aiAccount), QStringLiteral("sk-typed"));
    EXPECT_EQ(secrets.scopes.value(aiAccount), customScope);

    secrets.calls.clear();
    running.aiConfig.provider = AIConfig::Provider::openai;
    // The scope is made of both provider and address, so the two are changed together.
    running.aiConfig.baseURL = AIConfig::Provider(AIConfig::Provider::openai).defaultBaseURL();
    store.saveAll(running);
    configuration.settle();
    // The key's text is the same as in the save before. The changed scope alone is reason enough
    // to hand it over again.
    EXPECT_EQ(secrets.calls, QStringList{"set Zavelo.aiAPIKey"});
    EXPECT_EQ(secrets.values.value(aiAccount), QStringLiteral("sk-typed"));
    EXPECT_EQ(secrets.scopes.value(aiAccount), openaiScope);

    running.aiConfig.apiKey.clear();
    store.saveAll(running);
    configuration.settle();
    EXPECT_FALSE(secrets.values.contains(aiAccount));
}

// A root whose settings name another provider starts without the stored key. Switched to
// the provider and address the key was saved for, with its field empty, the record takes the
// key at once, also when the switch came before the store answered; from then on the key is
// the record's: the save has nothing to hand the store, and a field emptied stays empty.
TEST_F(AppConfigurationStoreTest, ARecordSwitchedToTheStoredKeysProviderAndAddressTakesIt)
{
    writeConfig(AppConfigurationStore::aiFile, customAIFile);
    secrets.values.insert(aiAccount, QStringLiteral("sk-openai"));
    secrets.scopes.insert(aiAccount, openaiScope);
    // Gives a changed copy of the record. The key is empty unless one is passed, because only an
    // empty field may take the stored key.
    const auto withScope = [](AppConfiguration record, AIConfig::Provider provider, const QString &baseURL,
                              const QString &apiKey = QString()) {
        record.aiConfig.provider = provider;
        record.aiConfig.baseURL = baseURL;
        record.aiConfig.apiKey = apiKey;
        return record;
    };
    const QString openaiURL = AIConfig::Provider(AIConfig::Provider::openai).defaultBaseURL();

    // Called without settle(), so no answer has been delivered yet and the key is still unknown to
    // the configuration store.
    const AppConfiguration loaded = store.loadAtStart();
    const AppConfiguration switchedEarly = withScope(loaded, AIConfig::Provider::openai, openaiURL);
    EXPECT_EQ(store.withSecretsOfScope(switchedEarly).aiConfig.apiKey, QString()) << "not read yet";
    configuration.settle();
    EXPECT_EQ(store.withArrivedSecrets(switchedEarly).aiConfig.apiKey, QStringLiteral("sk-openai"))
        << "switched before the store answered";

    Configuration next(root);
    next.secrets.values = secrets.values;
    next.secrets.scopes = secrets.scopes;
    const AppConfiguration running = next.start();
    ASSERT_EQ(running.aiConfig.apiKey, QString());
    // Both parts of the scope have to match: the custom provider at the address of openai gets
    // nothing. A field that already holds a key keeps it even where the scope matches.
    const struct {
        const char *what;
        AppConfiguration configuration;
        QString apiKey;
    } notTaken[] = {
        {"another address", withScope(running, AIConfig::Provider::custom, QStringLiteral("http://127.0.0.1:10")), {}},
        {"the address of another provider", withScope(running, AIConfig::Provider::custom, openaiURL), {}},
        {"a key typed meanwhile", withScope(running, AIConfig::Provider::openai, openaiURL, QStringLiteral("sk-typed")),
         QStringLiteral("sk-typed")},
    };
    for (const auto &c : notTaken)
        EXPECT_EQ(next.store.withSecretsOfScope(c.configuration).aiConfig.apiKey, c.apiKey) << c.what;

    const AppConfiguration switched =
        next.store.withSecretsOfScope(withScope(running, AIConfig::Provider::openai, openaiURL));
    EXPECT_EQ(switched.aiConfig.apiKey, QStringLiteral("sk-openai"));
    next.secrets.calls.clear();
    next.store.saveAll(switched);
    next.settle();
    EXPECT_TRUE(next.secrets.calls.isEmpty()) << next.secrets.calls.join(", ").toStdString();
    EXPECT_EQ(next.secrets.scopes.value(aiAccount), openaiScope);
    // This record has the same provider, address and empty key as the one that took the key above.
    // The result differs because the key has been taken and saved in between, so an empty field
    // now means that it was emptied on purpose.
    EXPECT_EQ(next.store.withSecretsOfScope(withScope(switched, AIConfig::Provider::openai, openaiURL)).aiConfig.apiKey,
              QString())
        << "a field the user empties afterwards stays empty";
}

// A keyring that answers late (its unlock prompt waits for the user): the key it gives was
// read for the provider and address the record had at start. A record still there takes it;
// one switched meanwhile does not, the saves leave the key stored for its own provider and
// address, and the record takes it once switched back there.
TEST_F(AppConfigurationStoreTest, ALateKeyFillsOnlyARecordStillAtTheProviderAndAddressItWasReadFor)
{
    // Returns a change to be applied later, so that the table can hold one for each case. It moves
    // provider and address and leaves the key field alone.
    const auto at = [](AIConfig::Provider provider, const QString &baseURL) {
        return [provider, baseURL](AppConfiguration record) {
            record.aiConfig.provider = provider;
            record.aiConfig.baseURL = baseURL;
            return record;
        };
    };
    const auto keysOwn = at(AIConfig::Provider::custom, QStringLiteral("http://127.0.0.1:9"));
    const struct {
        const char *what;
        std::function<AppConfiguration(AppConfiguration)> meanwhile;
        QString apiKey;
    } cases[] = {
        {"nothing changed", [](AppConfiguration record) { return record; }, QStringLiteral("sk-stored")},
        {"the address changed", at(AIConfig::Provider::custom, QStringLiteral("http://127.0.0.1:18082")), QString()},
        {"the provider changed",
         at(AIConfig::Provider::openai, AIConfig::Provider(AIConfig::Provider::openai).defaultBaseURL()), QString()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const TempRoot caseRoot;
        caseRoot.write(QStringLiteral("_config/ai-config.yaml"), customAIFile);
        Configuration late(caseRoot);
        late.secrets.values.insert(aiAccount, QStringLiteral("sk-stored"));
        late.secrets.scopes.insert(aiAccount, customScope);
        // Held before loadAtStart(), so the reads sent there stay unanswered until open().
        late.secrets.hold();

        // The choice is made and saved before the keyring answers.
        AppConfiguration running = late.store.withSecretsOfScope(c.meanwhile(late.store.loadAtStart()));
        // The key field is empty here only because the read is unanswered. The save must not pass
        // that on as a removal.
        late.store.saveAll(running);
        // settle() waits for the secret queue, so the store has to be released first.
        late.secrets.open();
        late.settle();
        running = late.store.withArrivedSecrets(running);
        EXPECT_EQ(running.aiConfig.apiKey, c.apiKey);

        // Saved once more now that the read has been answered. The two moved records still have an
        // empty field, and the stored key must survive this save as well.
        late.store.saveAll(running);
        late.settle();
        EXPECT_EQ(late.secrets.values.value(aiAccount), QStringLiteral("sk-stored"));
        EXPECT_EQ(late.secrets.scopes.value(aiAccount), customScope);
        EXPECT_EQ(late.store.withSecretsOfScope(keysOwn(running)).aiConfig.apiKey, QStringLiteral("sk-stored"))
            << "back at the key's own provider and address";
    }
}

// A keyring that does not answer (its unlock prompt waits, its daemon hangs): nothing waits
// for it, the values in hand keep working, no file loses a secret and no item is removed
// that was never read; once it answers, everything settles.
TEST_F(AppConfigurationStoreTest, ASilentStoreHoldsNothingUpAndLosesNothing)
{
    writeConfig(AppConfigurationStore::aiFile, aiFileWithKey);
    secrets.values.insert(QStringLiteral("Zavelo.ttsAPIKey"), QStringLiteral("tok-stored"));
    secrets.values.insert(QStringLiteral("Zavelo.dedaoAPIKey"), QStringLiteral("dd-stored"));
    secrets.hold();
    // Attached before the load, so that an early signal would be counted as well.
    QSignalSpy arrived(&store, &AppConfigurationStore::secretsArrived);

    AppConfiguration running = store.loadAtStart();
    EXPECT_EQ(running.aiConfig.apiKey, QStringLiteral("sk-old")) << "the key in the file works at once";
    EXPECT_TRUE(running.ttsConfig.apiKey.isEmpty()) << "not read yet";

    // Settings saved meanwhile: the file keeps its key, and the unread items stay.
    running.aiConfig.model = QStringLiteral("claude-y");
    running.dedaoConfig.apiKey = QStringLiteral("dd-typed");
    store.saveAll(running);
    // settle() is no use here, since it waits for the secret queue, which is held. Only the file
    // writes and the posted events are run.
    ConfigWriteQueue::shared().drain();
    QCoreApplication::sendPostedEvents();
    const auto whileSilent = files.load<AIConfig>(AppConfigurationStore::aiFile);
    ASSERT_TRUE(whileSilent);
    EXPECT_EQ(whileSilent->apiKey, QStringLiteral("sk-old"));
    EXPECT_EQ(whileSilent->model, QStringLiteral("claude-y"));
    EXPECT_EQ(arrived.count(), 0);

    secrets.open();
    configuration.settle();
    // The key from the file reaches the store only now. Until then the file held the one lasting
    // copy, which is why the save above kept it there.
    EXPECT_EQ(secrets.values.value(QStringLiteral("Zavelo.aiAPIKey")), QStringLiteral("sk-old"));
    EXPECT_EQ(secrets.values.value(QStringLiteral("Zavelo.ttsAPIKey")), QStringLiteral("tok-stored"))
        << "an item not read yet is never removed by a save";
    EXPECT_EQ(secrets.values.value(QStringLiteral("Zavelo.dedaoAPIKey")), QStringLiteral("dd-typed"))
        << "a value typed while the store was silent wins";
    EXPECT_FALSE(readConfig(AppConfigurationStore::aiFile).contains("sk-old")) << "blank once confirmed";
    EXPECT_EQ(files.load<AIConfig>(AppConfigurationStore::aiFile)->model, QStringLiteral("claude-y"));
    // The number of signals is left open, as the answers may be announced together or one by one.
    EXPECT_GE(arrived.count(), 1);
    // Merges into the record as the user left it. Its speech key was empty and unread, so it
    // becomes "tok-stored"; its Dedao key was typed, so "dd-typed" stays although "dd-stored" was
    // read.
    const AppConfiguration settled = store.withArrivedSecrets(running);
    EXPECT_EQ(settled.ttsConfig.apiKey, QStringLiteral("tok-stored"));
    EXPECT_EQ(settled.dedaoConfig.apiKey, QStringLiteral("dd-typed")) << "the late read does not undo the typed value";
    EXPECT_EQ(settled.aiConfig.apiKey, QStringLiteral("sk-old"));
}

TEST_F(AppConfigurationStoreTest, AFileThatCannotBeWrittenIsReportedButAFrozenRootIsNot)
{
    QSignalSpy failed(&store, &AppConfigurationStore::saveFailed);
    // With a plain file named _config the folder cannot be made, so each of the five configuration
    // files fails to be written.
    root.write(QStringLiteral("_config"), QByteArrayLiteral("a file where the folder belongs"));
    store.saveAll(AppConfiguration());
    configuration.settle();
    ASSERT_EQ(failed.count(), 5) << "one report per file";
    EXPECT_TRUE(failed.first().first().toString().startsWith(QStringLiteral("保存设置失败："))) << failed.first().first().toString().toStdString();

    const TempRoot frozenRoot;
    Configuration frozen(frozenRoot);
    // The coordinator is looked up by the root's path, so freezing it here also stops the writes
    // of the configuration made just before.
    DataWriteCoordinator::shared(frozenRoot.path()).freeze();
    QSignalSpy frozenFailed(&frozen.store, &AppConfigurationStore::saveFailed);
    const LogCapture frozenLog;
    AppConfiguration edited;
    edited.aiConfig.apiKey = QStringLiteral("sk-1");
    frozen.store.saveAll(edited);
    frozen.settle();
    // Freezing concerns the root's files only: the secret store still takes the key, while no file
    // appears in the root.
    EXPECT_EQ(frozen.secrets.values.value(QStringLiteral("Zavelo.aiAPIKey")), QStringLiteral("sk-1"));
    EXPECT_TRUE(frozenRoot.files().isEmpty());
    EXPECT_EQ(frozenFailed.count(), 0) << "the restore that froze the root is no failure to report";
    const QStringList errors = frozenLog.lines(QtCriticalMsg);
    // The log still gets one line for each of the five files, from the AI file first to the Dedao
    // file last. Only the signal is left out for a frozen root.
    ASSERT_EQ(errors.size(), 5);
    EXPECT_TRUE(errors[0].contains(QStringLiteral("保存配置文件 ai-config.yaml 失败：")));
    EXPECT_TRUE(errors[4].contains(QStringLiteral("保存配置文件 dedao-config.yaml 失败：")));
}

} // namespace

// A changed key the keyring has not taken exists only in this run: the user hears of it a
// few seconds into the keyring's silence (once, however often it is saved meanwhile), not
// when it answers in time; and each silence is told anew.
TEST_F(AppConfigurationStoreTest, AKeyTheStoreDoesNotTakeInTimeIsToldOnce)
{
    AppConfiguration running = configuration.start();
    QSignalSpy told(&store, &AppConfigurationStore::secretNotStored);
    const auto saveKey = [&](const QString &key) {
        running.aiConfig.apiKey = key;
        store.saveAll(running);
    };

    secrets.hold();
    saveKey(QStringLiteral("sk-1"));
    // Time passes on this clock only through advance(), so the test can stop exactly one
    // millisecond short of the notice.
    configuration.clock.advance(AppConfigurationStore::silenceNoticeDelay - std::chrono::milliseconds(1));
    EXPECT_EQ(told.count(), 0) << "not before the delay";
    saveKey(QStringLiteral("sk-2"));
    // With a delay D the clock stood at D minus 1 ms when the second key was saved, and now moves
    // to 2D minus 1 ms. The due times counted from either save have then been reached, and there
    // must still be one message.
    configuration.clock.advance(AppConfigurationStore::silenceNoticeDelay);
    ASSERT_EQ(told.count(), 1);
    const QString text = told.first().first().toString();
    // The message names the key in the words of the settings window and not by its account name.
    EXPECT_TRUE(text.contains(QStringLiteral("AI 服务的 API Key"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("没有响应"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("sk-"))) << "never the secret itself";

    secrets.open();
    configuration.settle();
    EXPECT_EQ(secrets.values.value(QStringLiteral("Zavelo.aiAPIKey")), QStringLiteral("sk-2"));
    EXPECT_EQ(told.count(), 1) << "an answer in the end is no refusal";

    saveKey(QStringLiteral("sk-3"));
    configuration.settle();
    // The save was answered during settle(), so the end of the delay must find nothing left
    // waiting.
    configuration.clock.advance(AppConfigurationStore::silenceNoticeDelay);
    EXPECT_EQ(told.count(), 1) << "answered in time";

    secrets.hold();
    saveKey(QStringLiteral("sk-4"));
    configuration.clock.advance(AppConfigurationStore::silenceNoticeDelay);
    EXPECT_EQ(told.count(), 2) << "a new silence is told anew";
    // Lets the held call finish before the fixture is destroyed, so that the queue is not left
    // waiting on the store.
    secrets.open();
    configuration.settle();
}

// A keyring that refuses a key (none to store into, a prompt cancelled, no service) leaves
// it in this run only: the user reads which key and why; there is no other place for it.
TEST_F(AppConfigurationStoreTest, AKeyTheStoreRefusesIsToldWithTheReasonAndKeptOutOfTheFile)
{
    // The two failures must look the same to the user: one message with the key's label and the
    // reason.
    for (const auto failure : {FakeSecretStore::Failure::refusesWrites, FakeSecretStore::Failure::failsEverything}) {
        TempRoot otherRoot;
        Configuration other(otherRoot);
        AppConfiguration running = other.start();
        QSignalSpy told(&other.store, &AppConfigurationStore::secretNotStored);
        // Set after the start, so that the start itself runs on a working store and the one
        // message counted below comes from the save.
        other.secrets.failure = failure;
        running.dedaoConfig.apiKey = QStringLiteral("dd-typed");
        other.store.saveAll(running);
        other.settle();
        ASSERT_EQ(told.count(), 1) << int(failure);
        const QString text = told.first().first().toString();
        EXPECT_TRUE(text.contains(QStringLiteral("得到的 API Key"))) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("无法连接系统钥匙串"))) << "the store's reason: " << text.toStdString();
        EXPECT_FALSE(otherRoot.read(QStringLiteral("_config/dedao-config.yaml")).contains("dd-typed"))
            << "no plain-text fallback";
        // The list is empty although "dd-typed" is stored nowhere: a refusal the user has read is
        // not named a second time.
        EXPECT_EQ(other.store.unsavedAtQuit(), QStringList()) << "told already, not again at quit";
    }
}

// At a quit the answers of the secret thread no longer reach the main thread: what the
// store took is known all the same, and what it did not take is named for the next start.
TEST_F(AppConfigurationStoreTest, AQuitNamesTheKeysTheStoreDidNotTake)
{
    AppConfiguration running = configuration.start();
    running.ttsConfig.apiKey = QStringLiteral("tok-stored-in-time");
    store.saveAll(running);
    // Waits for the secret thread alone. No posted events are run, so the main thread has not
    // heard of the result when it is asked below.
    configuration.queue.run([](SecretStore &) {}).waitForFinished(); // taken, its answer not delivered
    EXPECT_EQ(store.unsavedAtQuit(), QStringList());

    secrets.hold();
    running.aiConfig.apiKey = QStringLiteral("sk-late");
    running.feishuConfig.appSecret = QStringLiteral("fs-late");
    store.saveAll(running);
    (void)configuration.queue.finishForQuit(std::chrono::milliseconds(0), std::chrono::milliseconds(0));
    // Names only the two keys changed while the store was held; the speech key taken before is
    // absent. Both waits given to finishForQuit() are zero, so the held queue gets no time to
    // catch up.
    EXPECT_EQ(store.unsavedAtQuit(), (QStringList{QStringLiteral("Zavelo.aiAPIKey"), QStringLiteral("Zavelo.feishuAppSecret")}));
    // unsavedAtQuit() gives account names, and this turns them into labels: Zavelo.feishuAppSecret
    // is shown as "飞书的 App Secret".
    const QString text = AppConfigurationStore::unsavedAtQuitText(store.unsavedAtQuit());
    EXPECT_TRUE(text.contains(QStringLiteral("AI 服务的 API Key"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("飞书的 App Secret"))) << text.toStdString();
    // The held calls are released and run to their end before the queue and the fake store are
    // destroyed.
    secrets.open();
    configuration.settle();
}
