/*
 * Runs the whole ZaveloApp against a fake Feishu platform, from saved settings to a memo on disk.
 * The app is given the platform's address, an enabled configuration is set and then saved, and the
 * test waits until the platform sees the connection. One test then sends a message and follows it
 * to the acknowledgement, the reaction and the stored memo. The other builds a second app on the
 * same root and secret store to show that the saved settings are enough to connect again.
 */
#include "Core/Extensions/UserDefaults.h"
#include "Core/Storage/DayStore.h"
#include "Shell/ZaveloApp.h"
#include "support/FakeFeishuPlatform.h"
#include "support/FakeSecretStore.h"
#include "support/PrivateUserDefaults.h"
#include "support/TempRoot.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// The app receives the address of userSecrets, so the store has to outlive it. The tests keep
// their apps as locals, which are destroyed before these members.
class FeishuBridgeEndToEndTest : public ::testing::Test {
protected:
    void SetUp() override { usePrivateUserDefaults(); }
    void TearDown() override { usePrivateUserDefaults(); }

    static QByteArray textEvent(const QString &id, const QString &text)
    {
        // The content field is JSON text inside the JSON, so the inner object is serialised first
        // and then stored as a string: the text hi becomes "{\"text\":\"hi\"}".
        const QJsonObject message{{"message_id", id}, {"chat_type", "p2p"}, {"message_type", "text"},
                                  {"content", QString::fromUtf8(QJsonDocument(QJsonObject{{"text", text}}).toJson(QJsonDocument::Compact))}};
        return QJsonDocument(QJsonObject{{"event", QJsonObject{{"message", message}}}}).toJson(QJsonDocument::Compact);
    }

    TempRoot root;
    FakeSecretStore userSecrets;
    FakeFeishuPlatform platform;
};

// The real application on a normal root: the start-up job connects, a text becomes a memo
// with its tags, and saving with the switch off closes the socket going away.
TEST_F(FeishuBridgeEndToEndTest, TheConnectionJobConnectsAndATextBecomesAMemo)
{
    ZaveloApp app(DiskPaths(root.path()), false, &userSecrets, &DayViewModel::Environment::standard, nullptr,
                  QUrl(platform.apiRoot()));
    // Edits a copy of the current settings, so what is not touched here goes back unchanged. The
    // switch must be off at first, or the connection below would not prove that saving started it.
    AppConfiguration configuration = app.configuration();
    ASSERT_FALSE(configuration.feishuConfig.enabled);
    configuration.feishuConfig = FeishuConfig{QStringLiteral("cli_a"), QStringLiteral("secret"), true, QString()};
    app.setConfiguration(configuration);
    app.saveAllConfigs(); // switching on starts it
    ASSERT_TRUE(QTest::qWaitFor([&] { return platform.client() != nullptr; }, 10000));

    platform.send(FakeFeishuPlatform::event(5, textEvent("om_e2e", "买牛奶 #生活")));
    // Waits for both signs together, so the test does not depend on whether the acknowledgement or
    // the reaction arrives first.
    ASSERT_TRUE(QTest::qWaitFor([&] { return platform.acks().size() == 1 && platform.reactions().size() == 1; }, 10000));
    EXPECT_EQ(platform.reactions(), QList<QByteArray>{"THUMBSUP"});
    const QDate today = QDate::currentDate();
    ASSERT_TRUE(root.exists(today.toString("yyyy-MM-dd") + "/001.md"));
    const QList<Memo> memos = DayStore(DiskPaths(root.path())).listMemos(today);
    ASSERT_EQ(memos.size(), 1);
    // The lists are compared in order: the fixed tags, then one built from the message id om_e2e,
    // then the hashtag from the text.
    EXPECT_EQ(memos.first().tags, (QStringList{"飞书", "_feishu_import", "_feishu_msg_om_e2e", "生活"}));

    // The copy still holds the id and secret, so the switch is the one thing that changes.
    configuration.feishuConfig.enabled = false;
    app.setConfiguration(configuration);
    app.saveAllConfigs();
    ASSERT_TRUE(QTest::qWaitFor([&] { return platform.closeCodes().contains(1001); }, 10000));
}

TEST_F(FeishuBridgeEndToEndTest, TheStartUpJobStartsASavedEnabledBridge)
{
    {
        ZaveloApp first(DiskPaths(root.path()), false, &userSecrets, &DayViewModel::Environment::standard, nullptr,
                        QUrl(platform.apiRoot()));
        AppConfiguration configuration = first.configuration();
        configuration.feishuConfig = FeishuConfig{QStringLiteral("cli_a"), QStringLiteral("secret"), true, QString()};
        first.setConfiguration(configuration);
        first.saveAllConfigs();
        // Waits until the first app's connection has been counted before the app is destroyed at
        // the end of the block. The count of 2 below then means one new connection.
        ASSERT_TRUE(QTest::qWaitFor([&] { return platform.connectionCount() == 1; }, 10000));
    }
    ZaveloApp app(DiskPaths(root.path()), false, &userSecrets, &DayViewModel::Environment::standard, nullptr,
                  QUrl(platform.apiRoot()));
    // The secret comes from the store in the background.
    EXPECT_TRUE(QTest::qWaitFor([&] { return app.configuration().feishuConfig.isActive(); }, 10000));
    // Asked for after the configuration has become active, because the bridge needs the secret to
    // connect.
    app.startMaintenance(true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return platform.connectionCount() == 2; }, 10000));
}

} // namespace
