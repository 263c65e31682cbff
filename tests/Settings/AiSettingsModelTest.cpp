/*
 * Drives the AI settings model, first alone and then through its tab, and compares the
 * configuration the fixture stores with the lines and widgets shown. An edit goes from a field or
 * setter through the settings model into `stored`, and the view is read back from there.
 * Connection tests are held as futures that the fixture settles by index with answer() or fail(),
 * except in the loopback test, which uses real HTTP. Two of the tab tests rebuild the settings
 * with a callback that fills in a kept key, and the last one works on upload answers kept outside
 * the model.
 */
#include "Settings/AiSettingsModel.h"
#include "AI/AIError.h"
#include "DesignSystem/DSSpinner.h"
#include "Settings/AiSettingsFixture.h"
#include "Settings/AiTab.h"
#include "Settings/SettingsBlocks.h"
#include "Voice/TranscriptionConsent.h"
#include "support/LoopbackHttpServer.h"
#include "support/QtTestPrinters.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <functional>

using namespace std::chrono_literals;
using Provider = AIConfig::Provider;

namespace {

class AiSettingsModelTest : public AiSettingsFixture {};

TEST_F(AiSettingsModelTest, ProviderChoiceKeepsOrResetsFieldsAndResultLine)
{
    AiSettingsModel model(*settings, heldTest());
    model.setApiKey("sk");
    model.setModelName("my-model");
    model.setBaseUrlText("https://proxy.example");
    model.testConnection();
    answer(0, "OK");

    // Choosing the provider that is already stored counts as no change: the model name, address
    // and result line stay.
    model.selectProvider(stored.aiConfig.provider);
    EXPECT_EQ(stored.aiConfig.model, "my-model");
    EXPECT_EQ(stored.aiConfig.baseURL, QString("https://proxy.example"));
    EXPECT_EQ(model.testResult(), QString("✓ OK"));

    // A different provider brings its own model and address and clears the result line, which
    // spoke of the configuration before.
    model.selectProvider(Provider::openai);
    EXPECT_EQ(stored.aiConfig.model, "gpt-4o");
    EXPECT_EQ(stored.aiConfig.baseURL, Provider(Provider::openai).defaultBaseURL());
    EXPECT_EQ(model.testResult(), std::nullopt);

    // Custom stores an empty text; emptying the field by hand stores none; both show empty.
    model.selectProvider(Provider::custom);
    EXPECT_EQ(stored.aiConfig.model, "");
    EXPECT_EQ(stored.aiConfig.baseURL, QString(""));
    EXPECT_EQ(model.baseUrlText(), "");
    // Some text goes in first so that the emptying is a real edit, since the field already shows
    // empty once custom is chosen.
    model.setBaseUrlText("h");
    model.setBaseUrlText("");
    EXPECT_EQ(stored.aiConfig.baseURL, std::nullopt);
    EXPECT_EQ(model.baseUrlText(), "");
}

TEST_F(AiSettingsModelTest, TestNeedsAKeyOfAnyCharactersAndNoRunningTest)
{
    AiSettingsModel model(*settings, heldTest());
    const struct {
        const char *key;
        bool enabled;
    } cases[] = {{"", false}, {"   ", true}, {"sk", true}};
    // The rows run on one model and their order matters: the last one leaves "sk" as the key,
    // which the test started below needs. Three blanks enable the test because the key is not
    // trimmed.
    for (const auto &row : cases) {
        model.setApiKey(row.key);
        EXPECT_EQ(model.canTest(), row.enabled) << row.key;
    }
    model.testConnection();
    EXPECT_TRUE(model.isTesting());
    EXPECT_FALSE(model.canTest());
    // A second start while one is running is dropped, so just one configuration has been sent.
    model.testConnection();
    EXPECT_EQ(sent.size(), 1);
}

TEST_F(AiSettingsModelTest, ResultLinesForReplyAndFailuresEvenAfterAProviderSwitch)
{
    AiSettingsModel model(*settings, heldTest());
    model.setApiKey("sk");
    model.testConnection();
    EXPECT_EQ(model.testResult(), std::nullopt);
    // The provider changes while the first test is still unanswered. Its outcome must still be
    // shown and must end the testing state, otherwise the button would stay disabled after a
    // switch.
    model.selectProvider(Provider::claude);
    answer(0, "OK");
    QCoreApplication::processEvents();
    EXPECT_EQ(model.testResult(), QString("✓ OK"));
    EXPECT_FALSE(model.isTesting());
    // The running test keeps the configuration it started with.
    EXPECT_EQ(sent[0].provider, Provider::deepseek);

    model.testConnection();
    // The second test has index 1, because the fixture appends a promise for each call and keeps
    // the settled ones.
    fail(1, AIError::timeout());
    QCoreApplication::processEvents();
    EXPECT_EQ(model.testResult(), QString("✗ 请求超时，请检查网络后重试"));
}

TEST_F(AiSettingsModelTest, OutcomeAfterTheSheetClosedIsDropped)
{
    // Held by pointer so that the model can be destroyed while its test is still running.
    auto model = std::make_unique<AiSettingsModel>(*settings, heldTest());
    model->setApiKey("sk");
    model->testConnection();
    model.reset();
    // The fixture's promise outlives the model, so the future can still be settled. A continuation
    // that touched the destroyed model would crash here or while the events are processed, and the
    // test passes by getting past both.
    answer(0, "OK");
    QCoreApplication::processEvents();
    SUCCEED();
}

TEST_F(AiSettingsModelTest, TenQuickEditsMakeOneSaveHalfASecondAfterTheLast)
{
    AiSettingsModel model(*settings, heldTest());
    // Edits come 400 ms apart, less than the 500 ms delay, so each one restarts the wait and
    // nothing is saved during the 4 seconds of the loop.
    for (int i = 0; i < 10; ++i) {
        model.setModelName(QString("m%1").arg(i));
        clock.advance(400ms);
    }
    EXPECT_EQ(saves, 0);
    // The loop already advanced 400 ms after the last edit; these 100 ms complete the half second.
    // The 2 s that follow show that the save does not repeat.
    clock.advance(100ms);
    EXPECT_EQ(saves, 1);
    clock.advance(2s);
    EXPECT_EQ(saves, 1);
}

TEST_F(AiSettingsModelTest, LoopbackServiceGivesReplyOrApiError)
{
    LoopbackHttpServer server;
    // Without the second argument the model uses its own connection test, which here reaches the
    // loopback server over HTTP.
    AiSettingsModel model(*settings);
    AppConfiguration configuration = stored;
    configuration.aiConfig.provider = Provider::openai;
    configuration.aiConfig.apiKey = "sk-test";
    configuration.aiConfig.baseURL = server.url();
    settings->setConfiguration(configuration);

    server.answer(200, R"({"choices":[{"message":{"content":"OK"}}]})");
    model.testConnection();
    // The reply needs a running event loop, so the wait spins it until the test ends, for 10
    // seconds at most.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !model.isTesting(); }, 10000));
    EXPECT_EQ(model.testResult(), QString("✓ OK"));

    server.answer(401, R"({"error":{"message":"bad key"}})");
    model.testConnection();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !model.isTesting(); }, 10000));
    // The prefix alone is compared, so the wording after it may change without breaking this test.
    EXPECT_TRUE(model.testResult()->startsWith("✗ API 错误: ")) << model.testResult()->toStdString();
}

TEST_F(AiSettingsModelTest, TabFollowsTheModel)
{
    AiSettingsModel model(*settings, heldTest());
    AiTab tab(model);
    EXPECT_FALSE(tab.testButton()->isEnabled());
    EXPECT_EQ(tab.keyField()->echoMode(), QLineEdit::Password);
    // A single blank typed into the field is stored as it is and enables the button, the same rule
    // as in the model.
    QTest::keyClicks(tab.keyField(), " ");
    EXPECT_EQ(stored.aiConfig.apiKey, " ");
    EXPECT_TRUE(tab.testButton()->isEnabled());

    tab.baseUrlField()->selectAll();
    QTest::keyClick(tab.baseUrlField(), Qt::Key_Backspace);
    EXPECT_EQ(stored.aiConfig.baseURL, std::nullopt);

    tab.testButton()->click();
    EXPECT_FALSE(tab.testButton()->isEnabled());
    EXPECT_FALSE(tab.testProgress()->isHidden());
    // The button and the progress bar follow the running test: disabled and visible until the
    // failure is delivered, then the bar hides and the reason takes the result line.
    fail(0, AIError::apiError("401"));
    QCoreApplication::processEvents();
    EXPECT_EQ(tab.resultLine()->text(), "✗ API 错误: 401");
    EXPECT_TRUE(tab.testProgress()->isHidden());

    // The menu is not opened here, so the signal that announces it is emitted by hand before the
    // items and their check marks are read.
    Q_EMIT tab.providerMenu()->aboutToShow();
    QStringList checked;
    for (QAction *item : tab.providerMenu()->actions())
        if (item->isChecked())
            checked.append(item->text());
    EXPECT_EQ(checked, QStringList{"DeepSeek"});
    // The third entry is 通义千问. Choosing it has to reach the button, the model field and the result
    // line, which hides because the failure belonged to the provider before.
    tab.providerMenu()->actions().at(2)->trigger();
    EXPECT_EQ(tab.providerButton()->text(), "通义千问");
    EXPECT_EQ(tab.modelField()->text(), "qwen-plus");
    EXPECT_TRUE(tab.resultLine()->isHidden());
}

// The application fills in the key it keeps for the provider and address the settings name
// only once the address is finished: typed one character at a time past the key's address,
// the key field stays empty and no test can start; ending the edit at the key's own address,
// by Return or by leaving the field, brings the key in.
TEST_F(AiSettingsModelTest, TabShowsTheKeptKeyOnlyOnceTheAddressEditEnds)
{
    // With the extra "0" typed below, the field passes through this exact address on its way to
    // port 90, the moment at which a fill on every keystroke would wrongly bring the key in.
    const QString keptFor = QStringLiteral("http://127.0.0.1:9");
    const struct {
        const char *what;
        std::function<void(AiTab &)> endEdit;
    } cases[] = {
        {"Return", [](AiTab &tab) { QTest::keyClick(tab.baseUrlField(), Qt::Key_Return); }},
        {"leaving the field", [](AiTab &tab) { tab.modelField()->setFocus(); }},
    };
    for (const auto &c : cases) {
        // Each round starts from an empty configuration and new settings. The tab and model of the
        // round before are gone by then, which matters because the model refers to the settings
        // replaced here.
        stored = AppConfiguration();
        SettingsModel::Services fillingServices = services();
        int asked = 0;
        // Plays the application's key store: it counts the requests and gives the key only when
        // none is set and the scope is "custom" followed by the kept address.
        fillingServices.takeSecretsOfScope = [&] {
            ++asked;
            if (stored.aiConfig.apiKey.isEmpty() && stored.aiConfig.keyScope() == "custom " + keptFor) {
                stored.aiConfig.apiKey = QStringLiteral("sk-kept");
                // The key was put straight into `stored`, so the settings have to be told, or the
                // key field would not follow.
                settings->configurationChanged();
            }
        };
        settings = std::make_unique<SettingsModel>(fillingServices);
        AiSettingsModel model(*settings, heldTest());
        AiTab tab(model);
        tab.show();
        tab.activateWindow();
        // Keyboard focus needs an active window; without it, leaving the field would not end the
        // edit.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&tab)) << c.what;
        model.selectProvider(Provider::custom);
        ASSERT_EQ(tab.keyField()->text(), QString()) << c.what;

        tab.baseUrlField()->setFocus();
        tab.baseUrlField()->selectAll();
        for (const QChar typed : keptFor + "0") {
            QTest::keyClick(tab.baseUrlField(), typed.toLatin1());
            EXPECT_EQ(stored.aiConfig.apiKey, QString())
                << c.what << " at " << tab.baseUrlField()->text().toStdString();
            EXPECT_EQ(tab.keyField()->text(), QString()) << c.what;
            EXPECT_FALSE(tab.testButton()->isEnabled()) << c.what;
        }
        EXPECT_EQ(stored.aiConfig.baseURL, keptFor + "0") << c.what;
        // Removing the extra "0" puts the kept address back in the field, but the edit is still
        // open, so the key store has not been asked again.
        QTest::keyClick(tab.baseUrlField(), Qt::Key_Backspace);
        EXPECT_EQ(stored.aiConfig.apiKey, QString()) << c.what;
        EXPECT_EQ(asked, 1) << c.what << ": only the provider chosen asked";

        c.endEdit(tab);
        EXPECT_EQ(stored.aiConfig.apiKey, QStringLiteral("sk-kept")) << c.what;
        EXPECT_EQ(tab.keyField()->text(), QStringLiteral("sk-kept")) << c.what;
        EXPECT_EQ(tab.baseUrlField()->text(), keptFor) << c.what;
        EXPECT_TRUE(tab.testButton()->isEnabled()) << c.what;
    }

    // A provider chosen from the menu is finished at once: its default address takes the
    // key kept for it.
    stored = AppConfiguration();
    SettingsModel::Services fillingServices = services();
    fillingServices.takeSecretsOfScope = [this] {
        // The provider alone decides here, as the address is its default one and nobody types it.
        if (stored.aiConfig.apiKey.isEmpty() && stored.aiConfig.provider == Provider::openai) {
            stored.aiConfig.apiKey = QStringLiteral("sk-openai");
            settings->configurationChanged();
        }
    };
    settings = std::make_unique<SettingsModel>(fillingServices);
    AiSettingsModel model(*settings, heldTest());
    AiTab tab(model);
    Q_EMIT tab.providerMenu()->aboutToShow();
    for (QAction *item : tab.providerMenu()->actions())
        if (item->text() == Provider(Provider::openai).displayName())
            item->trigger();
    EXPECT_EQ(tab.keyField()->text(), QStringLiteral("sk-openai"));
    EXPECT_TRUE(tab.testButton()->isEnabled());
}

// The answer the upload question keeps is shown for the service and key the settings name
// now, and changed there: "不允许" is no longer for good.
TEST_F(AiSettingsModelTest, UploadAnswerIsShownAndChangedForTheServiceTheSettingsName)
{
    using Answer = TranscriptionConsent::Answer;
    // Answers are kept by host and key outside the model, so one left over from elsewhere would
    // break the "unanswered" checks below.
    for (const char *key : {"sk-1", "sk-2"})
        TranscriptionConsent::forget("speech.example.com", key);
    AiSettingsModel model(*settings, heldTest());
    AiTab tab(model);
    EXPECT_FALSE(model.uploadConsent()) << "DeepSeek takes no recording";
    EXPECT_TRUE(tab.uploadRow()->isHidden());

    model.selectProvider(Provider::custom);
    model.setBaseUrlText("https://speech.example.com");
    EXPECT_FALSE(model.uploadConsent()) << "no key, no upload";
    model.setApiKey("sk-1");
    ASSERT_TRUE(model.uploadConsent());
    // The answer is kept for the bare host, without the scheme of the address.
    EXPECT_EQ(model.uploadConsent()->host, "speech.example.com");
    EXPECT_EQ(model.uploadConsent()->answer, Answer::unanswered);
    EXPECT_FALSE(tab.uploadRow()->isHidden());
    EXPECT_EQ(tab.uploadPicker()->currentText(), "转文字时询问");
    EXPECT_TRUE(tab.uploadNote()->text().contains("speech.example.com"));

    // The question's "不允许", as a transcription keeps it, then changed here.
    TranscriptionConsent::remember("speech.example.com", "sk-1", false);
    model.setApiKey("sk-1"); // the tab reads again
    EXPECT_EQ(tab.uploadPicker()->currentText(), "不允许");
    // Asking again is stored as no answer at all, not as a third value. The picker stands on "不允许"
    // at the start, so every step is a real change.
    const struct {
        QString choice;
        std::optional<bool> kept;
    } steps[] = {{"允许", true}, {"转文字时询问", std::nullopt}, {"不允许", false}};
    for (const auto &step : steps) {
        const int index = tab.uploadPicker()->findText(step.choice);
        tab.uploadPicker()->setCurrentIndex(index);
        // A combo box emits activated() for a user's choice and not for setCurrentIndex(), so the
        // signal is sent by hand.
        Q_EMIT tab.uploadPicker()->activated(index);
        EXPECT_EQ(TranscriptionConsent::remembered("speech.example.com", "sk-1"), step.kept) << step.choice.toStdString();
    }

    // Another key is another answer.
    model.setApiKey("sk-2");
    // The refusal the last step left for "sk-1" must not carry over to this key.
    EXPECT_EQ(model.uploadConsent()->answer, Answer::unanswered);
    EXPECT_EQ(tab.uploadPicker()->currentText(), "转文字时询问");
}

} // namespace
