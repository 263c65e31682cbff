#include "Settings/SettingsSheetFactory.h"
#include "AI/AIError.h"
#include "AI/SpeechSynthesisError.h"
#include "Core/Storage/DiskPaths.h"
#include "Core/Storage/KeychainStore.h"
#include "Settings/AiSettingsModel.h"
#include "Settings/AiTab.h"
#include "Settings/SettingsBlocks.h"
#include "Settings/SettingsModel.h"
#include "Settings/SettingsSaveScheduler.h"
#include "Settings/SettingsSheet.h"
#include "Settings/VoicePanel.h"
#include "Settings/VoiceTestModel.h"
#include "Shell/ZaveloApp.h"
#include "support/ButtonPress.h"
#include "support/FakeAudioPlaybackEngine.h"
#include "support/FakeSecretStore.h"
#include "support/LoopbackHttpServer.h"
#include "support/ManualScheduler.h"
#include "support/PrivateUserDefaults.h"
#include "support/TempRoot.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QFuture>
#include <QLineEdit>
#include <QMenu>
#include <QPromise>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>
#include <functional>
#include <memory>
#include <string>

using namespace std::chrono_literals;

namespace {

class SettingsSheetFactoryTest : public ::testing::Test {
protected:
    SettingsSheetFactoryTest() { usePrivateUserDefaults(); }
    ~SettingsSheetFactoryTest() override { usePrivateUserDefaults(); }

    TempRoot root;
    FakeSecretStore secrets;
    ManualScheduler clock;
};

// A settings sheet over the application, shown and active, on its AI tab (the application's
// page unless another is given).
struct OpenAiTab {
    std::unique_ptr<SettingsSheet> sheet;
    AiTab *tab = nullptr;
};

OpenAiTab openAiTab(ZaveloApp &app, SettingsSaveScheduler &saves,
                    const SettingsSheet::PageFactory &page = &AiTab::sheetPage)
{
    SettingsSheetFactory::Hooks hooks;
    hooks.pages.insert(SettingsTab::ai, page);
    OpenAiTab open{std::unique_ptr<SettingsSheet>(SettingsSheetFactory(app, saves, hooks).make(nullptr)), nullptr};
    open.sheet->show();
    open.sheet->activateWindow();
    if (!QTest::qWaitForWindowActive(open.sheet.get()))
        return open;
    open.sheet->model().selectTab(SettingsTab::ai);
    open.tab = qobject_cast<AiTab *>(open.sheet->page(SettingsTab::ai));
    return open;
}

// The AI tab of the sheet over the application, with a key stored for a chat service on
// loopback and a root whose settings name another address. Typing that service's address
// one character at a time on past it fills nothing in, sends nothing and stores nothing for
// the new address; ending the edit at the service's own address brings the key in, and the
// connection test carries it there.
TEST_F(SettingsSheetFactoryTest, TheStoredAIKeyFillsInOnlyWhenAnAddressEditEndsAtItsOwnAddress)
{
    LoopbackHttpServer service;
    service.answer(200, R"({"choices":[{"message":{"role":"assistant","content":"OK"}}]})");
    const QString keyScope = QStringLiteral("custom ") + service.url();
    secrets.values.insert(KeychainStore::Account::aiAPIKey, QStringLiteral("sk-kept"));
    secrets.scopes.insert(KeychainStore::Account::aiAPIKey, keyScope);
    // Read last at start: once it has arrived, the AI key's answer has been taken.
    secrets.values.insert(KeychainStore::Account::dedaoAPIKey, QStringLiteral("dd"));
    root.write(QStringLiteral("_config/ai-config.yaml"),
               QByteArray("provider: custom\nmodel: m\napiKey: ''\nbaseURL: http://127.0.0.1:7\n"
                          "features:\n  writingAssistant: true\n  beautify: true\n"));
    {
        ZaveloApp app(DiskPaths(root.path()), false, &secrets);
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return app.configuration().dedaoConfig.apiKey == QStringLiteral("dd"); }, 10000));
        ASSERT_EQ(app.configuration().aiConfig.keyScope(), QStringLiteral("custom http://127.0.0.1:7"));
        ASSERT_EQ(app.configuration().aiConfig.apiKey, QString());
        SettingsSaveScheduler saves([&app] { app.saveAllConfigs(); }, clock.scheduler());
        const OpenAiTab open = openAiTab(app, saves);
        AiTab *tab = open.tab;
        ASSERT_NE(tab, nullptr);
        QLineEdit *address = tab->baseUrlField();

        const auto typeAddress = [&](const QString &text) {
            address->setFocus();
            address->selectAll();
            for (const QChar typed : text) {
                QTest::keyClick(address, typed.toLatin1());
                EXPECT_EQ(app.configuration().aiConfig.apiKey, QString()) << address->text().toStdString();
                EXPECT_EQ(tab->keyField()->text(), QString()) << address->text().toStdString();
                EXPECT_FALSE(tab->testButton()->isEnabled()) << address->text().toStdString();
                tab->testButton()->click();
            }
        };
        typeAddress(service.url(QStringLiteral("/x")));
        QTest::keyClick(address, Qt::Key_Return);
        EXPECT_EQ(app.configuration().aiConfig.baseURL, service.url(QStringLiteral("/x")));
        EXPECT_EQ(app.configuration().aiConfig.apiKey, QString()) << "not the key's address";
        app.saveAllConfigs();

        typeAddress(service.url());
        QTest::keyClick(address, Qt::Key_Return);
        EXPECT_EQ(app.configuration().aiConfig.apiKey, QStringLiteral("sk-kept"));
        EXPECT_EQ(tab->keyField()->text(), QStringLiteral("sk-kept"));
        ASSERT_TRUE(tab->testButton()->isEnabled());
        tab->testButton()->click();
        EXPECT_TRUE(QTest::qWaitFor([&] { return tab->resultLine()->text() == QStringLiteral("✓ OK"); }, 10000))
            << tab->resultLine()->text().toStdString();
    }
    ASSERT_EQ(service.requests().size(), 1);
    EXPECT_EQ(service.requests().first().path, QByteArray("/v1/chat/completions"));
    EXPECT_EQ(service.requests().first().headers.value("authorization"), QByteArray("Bearer sk-kept"));
    EXPECT_EQ(secrets.values.value(KeychainStore::Account::aiAPIKey), QStringLiteral("sk-kept"));
    EXPECT_EQ(secrets.scopes.value(KeychainStore::Account::aiAPIKey), keyScope) << "nothing stored for /x";
}

// A keyring that answers only after the AI tab has opened (its unlock prompt waited for the
// user): the tab shows what the record holds. The key read for the root's own provider and
// address fills the tab while the record is still there; a record moved on meanwhile (its
// address changed and Return pressed, another provider chosen) stays without it, its saves
// leave the key stored for its own address, and it takes the key once back there.
TEST_F(SettingsSheetFactoryTest, AKeyTheKeyringGivesLateFillsOnlyTheProviderAndAddressItWasReadFor)
{
    const QString ownAddress = QStringLiteral("http://127.0.0.1:7");
    const QString keyScope = QStringLiteral("custom ") + ownAddress;
    const auto chooseProvider = [](AiTab &tab, AIConfig::Provider provider) {
        Q_EMIT tab.providerMenu()->aboutToShow();
        for (QAction *item : tab.providerMenu()->actions())
            if (item->text() == provider.displayName())
                item->trigger();
    };
    const auto enterAddress = [](AiTab &tab, const QString &address) {
        tab.baseUrlField()->setFocus();
        tab.baseUrlField()->selectAll();
        QTest::keyClicks(tab.baseUrlField(), address);
        QTest::keyClick(tab.baseUrlField(), Qt::Key_Return);
    };
    const struct {
        const char *what;
        std::function<void(AiTab &)> meanwhile;
        QString apiKey;
    } cases[] = {
        {"nothing changed", [](AiTab &) {}, QStringLiteral("sk-kept")},
        {"the address changed", [&](AiTab &tab) { enterAddress(tab, QStringLiteral("http://127.0.0.1:18082")); },
         QString()},
        {"the provider changed", [&](AiTab &tab) { chooseProvider(tab, AIConfig::Provider::openai); }, QString()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const TempRoot caseRoot;
        caseRoot.write(QStringLiteral("_config/ai-config.yaml"),
                       "provider: custom\nmodel: m\napiKey: ''\nbaseURL: " + ownAddress.toUtf8()
                           + "\nfeatures:\n  writingAssistant: true\n  beautify: true\n");
        FakeSecretStore late;
        late.values.insert(KeychainStore::Account::aiAPIKey, QStringLiteral("sk-kept"));
        late.scopes.insert(KeychainStore::Account::aiAPIKey, keyScope);
        // Read last at start: once it has arrived, the AI key's answer has been taken.
        late.values.insert(KeychainStore::Account::dedaoAPIKey, QStringLiteral("dd"));
        late.hold();
        {
            ZaveloApp app(DiskPaths(caseRoot.path()), false, &late);
            SettingsSaveScheduler saves([&app] { app.saveAllConfigs(); }, clock.scheduler());
            const OpenAiTab open = openAiTab(app, saves);
            AiTab *tab = open.tab;
            ASSERT_NE(tab, nullptr);
            ASSERT_EQ(tab->keyField()->text(), QString());

            c.meanwhile(*tab);
            app.saveAllConfigs();
            late.open();
            ASSERT_TRUE(QTest::qWaitFor(
                [&] { return app.configuration().dedaoConfig.apiKey == QStringLiteral("dd"); }, 10000));
            EXPECT_EQ(app.configuration().aiConfig.apiKey, c.apiKey);
            EXPECT_EQ(tab->keyField()->text(), c.apiKey);
            EXPECT_EQ(tab->testButton()->isEnabled(), !c.apiKey.isEmpty());
            app.saveAllConfigs();

            chooseProvider(*tab, AIConfig::Provider::custom);
            enterAddress(*tab, ownAddress);
            EXPECT_EQ(app.configuration().aiConfig.apiKey, QStringLiteral("sk-kept")) << "back at its own address";
            EXPECT_EQ(tab->keyField()->text(), QStringLiteral("sk-kept"));
        }
        EXPECT_EQ(late.values.value(KeychainStore::Account::aiAPIKey), QStringLiteral("sk-kept"));
        EXPECT_EQ(late.scopes.value(KeychainStore::Account::aiAPIKey), keyScope);
    }
}

// One service test at a time, held until the test ends it with a failure.
struct HeldServiceTest {
    std::shared_ptr<QPromise<QString>> running;

    QFuture<QString> start()
    {
        running = std::make_shared<QPromise<QString>>();
        running->start();
        return running->future();
    }
    template <typename Error>
    void fail(const Error &error)
    {
        running->setException(std::make_exception_ptr(error));
        running->finish();
        QCoreApplication::processEvents();
    }
};

// The sheet's AI page with its connection test and its voice test both held by `held`.
SettingsSheet::PageFactory aiPageWithHeldTests(HeldServiceTest &held, AudioPlaybackEngine &engine)
{
    return [&held, &engine](QWidget *parent) -> QWidget * {
        SettingsModel &settings = qobject_cast<SettingsSheet *>(parent->window())->model();
        auto *model = new AiSettingsModel(settings, [&held](const AIConfig &) { return held.start(); });
        auto *voice = new VoiceTestModel(
            settings, [&held](const TTSConfig &, const QString &) { return held.start(); }, engine);
        auto *tab = new AiTab(*model, new VoicePanel(*voice), parent);
        model->setParent(tab);
        voice->setParent(tab);
        return tab;
    };
}

// 测试连接 and 测试朗读 on the AI tab over the application, pressed by mouse, Space or Return
// with the page scrolled so that the fields after the button lie below the view: while the
// test runs the keyboard focus is on no control and the page has not moved; letters and a
// blank typed then change no field and nothing is saved, to the keyring least of all; the
// ended test gives the button its focus back.
TEST_F(SettingsSheetFactoryTest, APressedTestButtonKeepsTheFocusOffTheFieldsAndThePageStill)
{
    using namespace ButtonPress;
    secrets.values.insert(KeychainStore::Account::aiAPIKey, QStringLiteral("sk-kept"));
    secrets.scopes.insert(KeychainStore::Account::aiAPIKey, QStringLiteral("deepseek http://127.0.0.1:7"));
    secrets.values.insert(KeychainStore::Account::ttsAppID, QStringLiteral("tts-app"));
    secrets.values.insert(KeychainStore::Account::ttsAPIKey, QStringLiteral("tts-key"));
    // Read last at start: once it has arrived, the others have been taken.
    secrets.values.insert(KeychainStore::Account::dedaoAPIKey, QStringLiteral("dd"));
    root.write(QStringLiteral("_config/ai-config.yaml"),
               QByteArray("provider: deepseek\nmodel: m\napiKey: ''\nbaseURL: http://127.0.0.1:7\n"
                          "features:\n  writingAssistant: true\n  beautify: true\n"));
    HeldServiceTest held;
    FakeAudioPlaybackEngine engine;
    int saved = 0;
    {
        ZaveloApp app(DiskPaths(root.path()), false, &secrets);
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return app.configuration().dedaoConfig.apiKey == QStringLiteral("dd"); }, 10000));
        const AppConfiguration before = app.configuration();
        ASSERT_EQ(before.ttsConfig.appid, QStringLiteral("tts-app"));
        SettingsSaveScheduler saves(
            [&] {
                ++saved;
                app.saveAllConfigs();
            },
            clock.scheduler());
        const struct {
            const char *what;
            std::function<QAbstractButton *(AiTab &)> button;
            std::function<void()> end;
        } buttons[] = {
            {"测试连接", [](AiTab &tab) { return tab.testButton(); }, [&] { held.fail(AIError::timeout()); }},
            {"测试朗读", [](AiTab &tab) { return tab.findChild<VoicePanel *>()->testButton(); },
             [&] { held.fail(SpeechSynthesisError::synthesisFailed(QStringLiteral("busy"))); }},
        };
        for (const auto &b : buttons) {
            for (const Case &way : mouseAndKeys) {
                SCOPED_TRACE(std::string(b.what) + " by " + way.what);
                const OpenAiTab open = openAiTab(app, saves, aiPageWithHeldTests(held, engine));
                ASSERT_NE(open.tab, nullptr);
                QAbstractButton *button = b.button(*open.tab);
                ASSERT_TRUE(button->isEnabled());
                focusAtBottomEdge(*open.tab, *button);
                const int scroll = scrolled(*open.tab);

                press(*button, way.way);
                ASSERT_FALSE(button->isEnabled()) << "the test runs";
                EXPECT_FALSE(takesKeys(QApplication::focusWidget())) << describe(QApplication::focusWidget());
                EXPECT_EQ(scrolled(*open.tab), scroll);
                typeOn(open.sheet.get());
                EXPECT_EQ(scrolled(*open.tab), scroll);
                clock.advance(1s);
                EXPECT_EQ(saved, 0);
                EXPECT_EQ(app.configuration(), before);

                b.end();
                ASSERT_TRUE(button->isEnabled());
                EXPECT_EQ(QApplication::focusWidget(), button) << describe(QApplication::focusWidget());
            }
        }
    }
    EXPECT_EQ(secrets.values.value(KeychainStore::Account::ttsAppID), QStringLiteral("tts-app"));
    EXPECT_EQ(secrets.values.value(KeychainStore::Account::ttsAPIKey), QStringLiteral("tts-key"));
    EXPECT_EQ(secrets.values.value(KeychainStore::Account::aiAPIKey), QStringLiteral("sk-kept"));
}

} // namespace
