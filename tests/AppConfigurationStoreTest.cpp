/*
 * Checks how AppConfigurationStore divides a configuration between YAML files under _config and a
 * secret store, and how loadAtStart and saveAll join the two again. Loading moves a secret found
 * in a file into the store, reads it back, and blanks the file once the store has confirmed it;
 * the returned record carries the secret in either case. Saving sends secrets to the store and
 * leaves their fields blank in the files. The fixture's tests share one temporary root and one
 * fake store per test, so table-driven cases reset both before loading.
 */
#include "AppConfigurationStore.h"
#include "Core/Storage/ConfigStore.h"
#include "Core/Storage/DataWriteCoordinator.h"
#include "support/FakeSecretStore.h"
#include "support/LogCapture.h"
#include "support/QtTestPrinters.h"
#include "support/TempRoot.h"

#include <gtest/gtest.h>

namespace {

// Mixes a secret with ordinary settings, including a nested one, so tests can see that blanking
// the key leaves the rest intact. The failure test also compares the file with these bytes
// exactly.
const QByteArray aiFileWithKey = "provider: claude\nmodel: claude-x\napiKey: sk-old\n"
                                 "features:\n  writingAssistant: false\n  beautify: true\n";

// Quoting the two credentials makes an empty argument an empty YAML string instead of a null
// value. The voice and speed are fixed so that tests can check that they survive a rewrite.
QByteArray ttsFile(const char *appid, const char *apiKey)
{
    // The explicit QByteArray makes the + operators join text; two plain character pointers cannot
    // be added.
    return QByteArray("appid: '") + appid + "'\napiKey: '" + apiKey + "'\nvoiceType: v1\nspeedRatio: 1.5\n";
}

// Members are built in the order they are declared and destroyed in reverse, so the root must come
// before the files that use its path, and both files and secrets before the store that is given
// them.
class AppConfigurationStoreTest : public ::testing::Test {
protected:
    TempRoot root;
    ConfigStore files{DiskPaths(root.path())};
    FakeSecretStore secrets;
    AppConfigurationStore store{files, secrets};
    LogCapture log;

    void writeConfig(const QString &name, const QByteArray &content) const
    {
        root.write(QStringLiteral("_config/") + name, content);
    }
    QByteArray readConfig(const QString &name) const { return root.read(QStringLiteral("_config/") + name); }
};

TEST_F(AppConfigurationStoreTest, MovesAnAIKeyFoundInItsFileIntoTheStore)
{
    writeConfig(AppConfigurationStore::aiFile, aiFileWithKey);

    // The record keeps the key in memory while the file loses it: sk-old comes back in aiConfig,
    // lands under Zavelo.aiAPIKey, and the saved apiKey is empty.
    const AppConfiguration first = store.loadAtStart();
    EXPECT_EQ(first.aiConfig.apiKey, QStringLiteral("sk-old")) << "the running record keeps the key";
    EXPECT_EQ(first.aiConfig.provider, AIConfig::Provider::claude);
    EXPECT_FALSE(first.aiConfig.features.writingAssistant);
    EXPECT_EQ(secrets.values.value(QStringLiteral("Zavelo.aiAPIKey")), QStringLiteral("sk-old"));
    const auto saved = files.load<AIConfig>(AppConfigurationStore::aiFile);
    ASSERT_TRUE(saved);
    EXPECT_TRUE(saved->apiKey.isEmpty());
    EXPECT_EQ(saved->model, QStringLiteral("claude-x"));
    // Searching the raw text as well as the parsed record also catches a key left anywhere else in
    // the file.
    EXPECT_FALSE(readConfig(AppConfigurationStore::aiFile).contains("sk-old"));
    EXPECT_TRUE(log.lines(QtCriticalMsg).isEmpty());

    // The next start finds a blank file and reads the key from the store.
    const AppConfiguration second = store.loadAtStart();
    EXPECT_EQ(second.aiConfig.apiKey, QStringLiteral("sk-old"));
}

TEST_F(AppConfigurationStoreTest, AFileKeepsItsSecretUntilTheStoreConfirmsIt)
{
    // A refused write and a write that cannot be read back must end the same way, because blanking
    // the file in either case would lose the only lasting copy of the secret.
    for (const auto failure : {FakeSecretStore::Failure::refusesWrites, FakeSecretStore::Failure::readsBackNothing}) {
        SCOPED_TRACE(static_cast<int>(failure));
        // Each failure gets its own root, store and log capture, so files or messages from the
        // first round cannot affect the second.
        const TempRoot otherRoot;
        const ConfigStore otherFiles{DiskPaths(otherRoot.path())};
        FakeSecretStore failing;
        failing.failure = failure;
        const LogCapture errors;
        otherRoot.write(QStringLiteral("_config/ai-config.yaml"), aiFileWithKey);
        otherRoot.write(QStringLiteral("_config/tts-config.yaml"), ttsFile("app-1", "tok-1"));

        const AppConfiguration loaded = AppConfigurationStore(otherFiles, failing).loadAtStart();

        EXPECT_EQ(loaded.aiConfig.apiKey, QStringLiteral("sk-old")) << "the running value still works";
        EXPECT_EQ(loaded.ttsConfig.apiKey, QStringLiteral("tok-1"));
        EXPECT_EQ(loaded.ttsConfig.appid, QStringLiteral("app-1"));
        // Byte equality shows that the file was not rewritten at all, not merely that the key is
        // still in it.
        EXPECT_EQ(otherRoot.read(QStringLiteral("_config/ai-config.yaml")), aiFileWithKey) << "the file keeps the key";
        EXPECT_EQ(otherRoot.read(QStringLiteral("_config/tts-config.yaml")), ttsFile("app-1", "tok-1"));
        const QStringList lines = errors.lines(QtCriticalMsg);
        // One error is expected per secret: the AI key, then the speech key, then the speech app
        // id. ASSERT stops here on a wrong count, since the lines are indexed next.
        ASSERT_EQ(lines.size(), 3) << lines.join('\n').toStdString();
        EXPECT_TRUE(lines[0].contains(QStringLiteral("密钥 Zavelo.aiAPIKey 未能存入钥匙串，ai-config.yaml 保留原值")));
        EXPECT_TRUE(lines[1].contains(QStringLiteral("Zavelo.ttsAPIKey")));
        EXPECT_TRUE(lines[2].contains(QStringLiteral("Zavelo.ttsAppID")));
    }
}

TEST_F(AppConfigurationStoreTest, SpeechSecretsMoveOrComeFromTheStoreFieldByField)
{
    struct Case {
        const char *name;
        QByteArray file;
        // Items the secret store holds before loading, keyed by their full names.
        QHash<QString, QString> before;
        QString appid;
        QString apiKey;
        // The expected store traffic for the speech secrets. A moved secret shows as a set
        // followed by a get that confirms it; a field that is blank in the file shows as a get
        // alone.
        QStringList calls;
        // True when loading must change the file's bytes, which happens here as soon as one of the
        // two fields holds a secret.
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
        writeConfig(AppConfigurationStore::ttsFile, c.file);
        // Replacing the values drops what the previous case moved into the store; otherwise the
        // case with only a key could find an older app id.
        secrets.values = c.before;
        secrets.calls.clear();

        const TTSConfig loaded = store.loadAtStart().ttsConfig;
        EXPECT_EQ(loaded.appid, c.appid);
        EXPECT_EQ(loaded.apiKey, c.apiKey);
        EXPECT_EQ(loaded.voiceType, QStringLiteral("v1"));
        EXPECT_EQ(loaded.speedRatio, 1.5);
        // Index 0 is the read of the AI key, which has no file here, so the comparison starts at
        // 1. Calls after the expected ones are cut off: with two expected calls, only entries 1
        // and 2 are compared.
        EXPECT_EQ(secrets.calls.mid(1, c.calls.size()), c.calls) << "after the AI key's read";

        const auto saved = files.load<TTSConfig>(AppConfigurationStore::ttsFile);
        ASSERT_TRUE(saved);
        EXPECT_TRUE(saved->appid.isEmpty() && saved->apiKey.isEmpty());
        EXPECT_EQ(saved->voiceType, QStringLiteral("v1"));
        // Comparing raw bytes tells a file left alone from one rewritten with equal values, which
        // the parsed record above cannot do.
        EXPECT_EQ(readConfig(AppConfigurationStore::ttsFile) != c.file, c.rewritten);
    }
}

// For these two secrets an item already in the store beats the one in the file, and the file is
// blanked all the same. With "stored" in the store and "from-file" on disk, the record gets
// "stored" and neither place keeps "from-file".
TEST_F(AppConfigurationStoreTest, FeishuAndDedaoSecretsLeaveTheirFilesButAStoredOneWins)
{
    struct Case {
        const char *name;
        // Without a value no item is put into the store, so the file is the sole source of the
        // secret.
        std::optional<QString> stored;
        FakeSecretStore::Failure failure;
        QString loaded;
        bool fileBlanked;
    };
    const QList<Case> cases{
        {"moved into an empty store", std::nullopt, FakeSecretStore::Failure::none, QStringLiteral("from-file"), true},
        {"a stored secret wins", QStringLiteral("stored"), FakeSecretStore::Failure::none, QStringLiteral("stored"), true},
        {"kept while the store refuses it", std::nullopt, FakeSecretStore::Failure::refusesWrites, QStringLiteral("from-file"),
         false},
    };
    for (const Case &c : cases) {
        writeConfig(AppConfigurationStore::feishuFile,
                    "appId: cli_1\nappSecret: from-file\nenabled: true\nallowedOpenID: ou_1\n");
        writeConfig(AppConfigurationStore::dedaoFile, "clientId: c1\napiKey: from-file\n");
        // The first case moves "from-file" into the store, and the second leaves "stored" there.
        // Without clearing, the last case would find an item and not reach the refused write.
        secrets.values.clear();
        secrets.failure = c.failure;
        if (c.stored) {
            secrets.values.insert(QStringLiteral("Zavelo.feishuAppSecret"), *c.stored);
            secrets.values.insert(QStringLiteral("Zavelo.dedaoAPIKey"), *c.stored);
        }

        const AppConfiguration loaded = store.loadAtStart();
        EXPECT_EQ(loaded.feishuConfig.appId, QStringLiteral("cli_1")) << c.name;
        EXPECT_TRUE(loaded.feishuConfig.enabled) << c.name;
        EXPECT_EQ(loaded.feishuConfig.appSecret, c.loaded) << c.name;
        EXPECT_EQ(loaded.dedaoConfig.clientId, QStringLiteral("c1")) << c.name;
        EXPECT_EQ(loaded.dedaoConfig.apiKey, c.loaded) << c.name;
        // When writes are refused the store holds nothing to compare, so its contents are checked
        // only in the other cases.
        if (c.failure == FakeSecretStore::Failure::none) {
            EXPECT_EQ(secrets.values.value(QStringLiteral("Zavelo.feishuAppSecret")), c.loaded) << c.name;
            EXPECT_EQ(secrets.values.value(QStringLiteral("Zavelo.dedaoAPIKey")), c.loaded) << c.name;
        }
        EXPECT_EQ(!readConfig(AppConfigurationStore::feishuFile).contains("from-file"), c.fileBlanked) << c.name;
        EXPECT_EQ(!readConfig(AppConfigurationStore::dedaoFile).contains("from-file"), c.fileBlanked) << c.name;
        // The app id is not a secret, so it must stay in the file whether or not the secret is
        // blanked.
        EXPECT_TRUE(readConfig(AppConfigurationStore::feishuFile).contains("cli_1")) << c.name;
    }

    // The last case left both secrets in their files and the store empty. With writes accepted
    // again, the next load and save must finish the move.
    secrets.failure = FakeSecretStore::Failure::none;
    store.saveAll(store.loadAtStart());
    EXPECT_FALSE(readConfig(AppConfigurationStore::feishuFile).contains("from-file"));
    EXPECT_FALSE(readConfig(AppConfigurationStore::dedaoFile).contains("from-file"));
}

TEST_F(AppConfigurationStoreTest, UnreadableOrMissingFilesGiveTheDefaults)
{
    // One file has a value of the wrong type and the other names an unknown provider; the
    // remaining files do not exist. Each kind of failure must give defaults without spoiling the
    // other records.
    writeConfig(AppConfigurationStore::displayFile, "tagFontSize: [not a number]\n");
    writeConfig(AppConfigurationStore::aiFile, "provider: nobody\n");
    const AppConfiguration loaded = store.loadAtStart();
    EXPECT_EQ(loaded, AppConfiguration()) << "every record at its default";
}

TEST_F(AppConfigurationStoreTest, ASpeechFileWithoutItsSpeedStartsFromTheDefaultsNotFromItsCredentials)
{
    writeConfig(AppConfigurationStore::ttsFile,
                "appid: 'app-1'\napiKey: 'tok-1'\nvoiceType: zh_male_shaonianzixin_uranus_bigtts\n");
    // The missing speedRatio rejects the whole record, so the credentials and voice that were
    // present are dropped too. Nothing may reach the secret store from a record that was not
    // accepted.
    EXPECT_EQ(store.loadAtStart().ttsConfig, TTSConfig::defaultConfig());
    EXPECT_FALSE(secrets.values.contains(QStringLiteral("Zavelo.ttsAPIKey")));
    EXPECT_FALSE(secrets.values.contains(QStringLiteral("Zavelo.ttsAppID")));
}

TEST_F(AppConfigurationStoreTest, SaveAllWritesEverySecretToTheStoreAndBlankFiles)
{
    AppConfiguration configuration;
    configuration.aiConfig.apiKey = QStringLiteral("sk-new");
    configuration.ttsConfig.apiKey = QStringLiteral("tok");
    configuration.ttsConfig.appid = QStringLiteral("app");
    configuration.displayConfig.bodyFontSize = 18;
    configuration.feishuConfig.appId = QStringLiteral("cli");
    configuration.feishuConfig.appSecret = QStringLiteral("fs-secret");
    configuration.dedaoConfig.apiKey = QStringLiteral("dd");
    // An older key is in place so that the save has to replace an item, not just add one.
    secrets.values.insert(QStringLiteral("Zavelo.aiAPIKey"), QStringLiteral("sk-old"));

    store.saveAll(configuration);
    // Exactly five sets and no gets: unlike the move at start, saving does not read secrets back.
    // The order is part of the expectation.
    EXPECT_EQ(secrets.calls, (QStringList{"set Zavelo.aiAPIKey", "set Zavelo.ttsAPIKey", "set Zavelo.ttsAppID",
                                          "set Zavelo.feishuAppSecret", "set Zavelo.dedaoAPIKey"}));
    EXPECT_EQ(secrets.values.value(QStringLiteral("Zavelo.aiAPIKey")), QStringLiteral("sk-new"));
    for (const QString &file : {AppConfigurationStore::aiFile, AppConfigurationStore::ttsFile,
                                AppConfigurationStore::feishuFile, AppConfigurationStore::dedaoFile}) {
        const QByteArray text = readConfig(file);
        // An empty text would pass the searches below without proving anything, so the file must
        // first be shown to have content.
        EXPECT_FALSE(text.isEmpty()) << file.toStdString();
        // The line break after "app" and "dd" ties the match to the end of a line. A bare "app"
        // would also match the field name appid.
        for (const char *secret : {"sk-new", "tok", "app\n", "fs-secret", "dd\n"})
            EXPECT_FALSE(text.contains(secret)) << file.toStdString() << " holds " << secret;
    }
    EXPECT_EQ(files.load<DisplayConfig>(AppConfigurationStore::displayFile)->bodyFontSize, 18);
    // Loading fills the blanked fields from the store, so comparing whole records covers secrets
    // and plain settings together.
    EXPECT_EQ(store.loadAtStart(), configuration) << "the files and the store give back the same configuration";

    // An empty field removes its item.
    configuration.aiConfig.apiKey.clear();
    store.saveAll(configuration);
    EXPECT_FALSE(secrets.values.contains(QStringLiteral("Zavelo.aiAPIKey")));
}

// Secrets do not go through the frozen data root, so they are saved even though no file can be. A
// failed file must not stop the ones after it.
TEST(AppConfigurationStoreFrozenTest, SaveAllOnAFrozenRootChangesTheStoreAndLogsEveryFileError)
{
    const TempRoot root;
    const ConfigStore files{DiskPaths(root.path())};
    // The freeze must come before saveAll. It is requested for the same root path that files was
    // built with, so it applies to those writes.
    DataWriteCoordinator::shared(root.path()).freeze();
    FakeSecretStore secrets;
    const LogCapture log;
    AppConfiguration configuration;
    configuration.aiConfig.apiKey = QStringLiteral("sk-1");

    AppConfigurationStore(files, secrets).saveAll(configuration);

    EXPECT_EQ(secrets.values.value(QStringLiteral("Zavelo.aiAPIKey")), QStringLiteral("sk-1"));
    EXPECT_TRUE(root.files().isEmpty());
    const QStringList errors = log.lines(QtCriticalMsg);
    // Five errors match the five configuration files: AI, speech, display, Feishu and Dedao. Only
    // the first and last are checked by name.
    ASSERT_EQ(errors.size(), 5);
    EXPECT_TRUE(errors[0].contains(QStringLiteral("保存配置文件 ai-config.yaml 失败：")));
    EXPECT_TRUE(errors[4].contains(QStringLiteral("保存配置文件 dedao-config.yaml 失败：")));
}

} // namespace
