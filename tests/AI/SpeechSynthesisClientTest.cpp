/*
 * Drives SpeechSynthesisClient against a loopback HTTP server and a temporary folder, so requests,
 * joined audio and file rights are checked for real. A test prepares the server's answers and the
 * settings, calls client(), which builds a client from the settings as they are at that moment,
 * then waits with settle() or failure() and reads back what the server recorded. Long texts are
 * followed from the chunks sent to the one file written.
 */
#include "AI/SpeechSynthesisClient.h"

#include "AI/SpeechSynthesisError.h"
#include "Core/Network/TransportError.h"
#include "Core/Storage/FileError.h"
#include "support/LoopbackHttpServer.h"
#include "support/TempRoot.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTest>
#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// The anchors and the lower-case class reject braces and upper-case digits around or inside an id.
const QRegularExpression lowerCaseUuid(QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$"));

// m_client is declared after the server and the folder, so it is destroyed before them and does
// not outlive what it talks to.
class SpeechSynthesisClientTest : public ::testing::Test {
protected:
    SpeechSynthesisClientTest()
    {
        config.appid = QStringLiteral("app-1");
        config.apiKey = QStringLiteral("tok-2");
        config.voiceType = QStringLiteral("zh_male_shaonianzixin_uranus_bigtts");
        config.speedRatio = 1.25;
    }

    // A client built from the current settings, alive until the next one or the test's end.
    SpeechSynthesisClient *client()
    {
        // The new client is built first and the assignment then destroys the old one, so tests let
        // one call finish before asking for the next client. A change to config after this line
        // does not reach the client already built from it unless client() is called again.
        m_client = std::make_unique<SpeechSynthesisClient>(
            config, SpeechSynthesisClient::Setup{server.url(), SpeechAudioFolder(folderPath()), {}});
        return m_client.get();
    }
    // Only a path: nothing is created here, which lets a test check that a refused call leaves no
    // folder behind.
    QString folderPath() const { return root.filePath(QStringLiteral("speech")); }

    template <typename T>
    void settle(const QFuture<T> &future)
    {
        // qWaitFor keeps the event loop running, which a blocking wait on the future would stop.
        // ASSERT_TRUE returns from settle() alone, so after the ten seconds the calling test goes
        // on with an unfinished future.
        ASSERT_TRUE(QTest::qWaitFor([&] { return future.isFinished(); }, 10000));
    }
    // The failure text of a future that must fail.
    template <typename T>
    QString failure(QFuture<T> future)
    {
        settle(future);
        try {
            // Waiting on a finished future rethrows the exception stored in it. An exception that
            // is not a ZaveloError leaves this method and fails the test.
            future.waitForFinished();
            (void)future.result();
        } catch (const ZaveloError &error) {
            return error.message();
        }
        // A marker instead of an empty string, so that success can be told from a failure with an
        // empty message.
        return QStringLiteral("(succeeded)");
    }
    QJsonObject sentBody(qsizetype index) const
    {
        // at() needs an index below the number of recorded requests, so tests check the count
        // first where it could be wrong.
        return QJsonDocument::fromJson(server.requests().at(index).body).object();
    }
    QStringList sentTexts() const
    {
        QStringList texts;
        for (qsizetype i = 0; i < server.requests().size(); ++i)
            texts << sentBody(i)[QStringLiteral("request")][QStringLiteral("text")].toString();
        return texts;
    }

    // Service failures are scripted with this too: the status stays 200 and the code in the body
    // carries the error.
    static LoopbackHttpServer::Answer reply(const QByteArray &body) { return {200, body, {}, false}; }

    TTSConfig config;
    TempRoot root;
    LoopbackHttpServer server;

private:
    std::unique_ptr<SpeechSynthesisClient> m_client;
};

TEST_F(SpeechSynthesisClientTest, SendsTheVoiceSpeedAndTextWithTheServiceHeaders)
{
    server.answer(200, R"({"code":3000,"data":"SUQzBA=="})");
    // The blanks around the text must arrive at the service unchanged, as the request comparison
    // below shows.
    auto audio = client()->synthesize(QStringLiteral(" 你好 "));
    settle(audio);
    EXPECT_EQ(audio.result(), QByteArray("ID3\x04"));

    ASSERT_EQ(server.requests().size(), 1);
    const LoopbackHttpServer::Recorded &sent = server.requests().first();
    EXPECT_EQ(sent.method, "POST");
    EXPECT_EQ(sent.path, "/api/v1/tts");
    EXPECT_EQ(sent.headers.value("content-type"), "application/json");
    // The semicolon after Bearer is part of the expected value; the usual form without it would
    // fail here.
    EXPECT_EQ(sent.headers.value("authorization"), "Bearer; tok-2");
    EXPECT_EQ(sent.headers.value("x-api-resource-id"), "seed-tts-2.0");
    const QString requestId = QString::fromLatin1(sent.headers.value("x-api-request-id"));
    EXPECT_TRUE(lowerCaseUuid.match(requestId).hasMatch()) << requestId.toStdString();

    const QJsonObject body = sentBody(0);
    const QJsonObject request = body[QStringLiteral("request")].toObject();
    EXPECT_TRUE(lowerCaseUuid.match(request[QStringLiteral("reqid")].toString()).hasMatch());
    // Header and body carry two separate ids, not one id used twice.
    EXPECT_NE(request[QStringLiteral("reqid")].toString(), requestId);
    // The random reqid is copied from the object under test, so this compares the other fields and
    // also fails on an extra one.
    EXPECT_EQ(request, (QJsonObject{{QStringLiteral("reqid"), request[QStringLiteral("reqid")]},
                                    {QStringLiteral("text"), QStringLiteral(" 你好 ")},
                                    {QStringLiteral("operation"), QStringLiteral("query")}}));
    EXPECT_EQ(body[QStringLiteral("app")].toObject(),
              (QJsonObject{{QStringLiteral("cluster"), QStringLiteral("volcano_tts")},
                           {QStringLiteral("appid"), QStringLiteral("app-1")},
                           {QStringLiteral("token"), QStringLiteral("tok-2")}}));
    EXPECT_EQ(body[QStringLiteral("user")].toObject(), (QJsonObject{{QStringLiteral("uid"), QStringLiteral("zavelo")}}));
    EXPECT_EQ(body[QStringLiteral("audio")].toObject(),
              (QJsonObject{{QStringLiteral("voice_type"), QStringLiteral("zh_male_shaonianzixin_uranus_bigtts")},
                           {QStringLiteral("encoding"), QStringLiteral("mp3")},
                           {QStringLiteral("speed_ratio"), 1.25}}));
    // Together with the four whole-object comparisons above, this leaves no room for an unnoticed
    // field.
    EXPECT_EQ(body.size(), 4);
}

TEST_F(SpeechSynthesisClientTest, AnEmptyAppIdIsLeftOutAndAnEmptyTokenSendsNothing)
{
    // This body is not JSON, so it counts as raw audio.
    server.answer(200, "mp3");
    config.appid.clear();
    settle(client()->synthesize(QStringLiteral("x")));
    ASSERT_EQ(server.requests().size(), 1);
    // Comparing the whole object tells a missing appid from one sent as an empty string.
    EXPECT_EQ(sentBody(0)[QStringLiteral("app")].toObject(),
              (QJsonObject{{QStringLiteral("cluster"), QStringLiteral("volcano_tts")},
                           {QStringLiteral("token"), QStringLiteral("tok-2")}}));

    config.apiKey.clear();
    // The refusal comes before any work: the request count stays at the 1 from above and the
    // speech folder is not created.
    EXPECT_EQ(failure(client()->synthesizeLongText(QStringLiteral("x"))),
              QStringLiteral("TTS 未配置，请在设置中填写豆包 App ID、Token 和 Secret Key"));
    EXPECT_EQ(server.requests().size(), 1);
    EXPECT_FALSE(QFileInfo::exists(folderPath()));
}

TEST_F(SpeechSynthesisClientTest, ALongTextIsSentChunkByChunkIntoOneFile)
{
    // One answer is base64 in JSON and the other raw bytes; the file must hold the decoded audio
    // of both in order, AAA and then BBB.
    server.script({reply(R"({"code":3000,"data":"QUFB"})"), reply("BBB")});
    const QString first = QStringLiteral("一").repeated(300);
    const QString second = QStringLiteral("二").repeated(300);
    // The text has 602 characters, above the limit of 500. The two pieces of 300 would make 600
    // together, so each becomes a chunk, without its sentence end.
    auto file = client()->synthesizeLongText(first + QStringLiteral("！") + second + QStringLiteral("？"));
    settle(file);
    EXPECT_EQ(sentTexts(), (QStringList{first, second}));

    const QString path = file.result();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("/speech/tts_[0-9A-F]{8}\\.mp3$")).match(path).hasMatch())
        << path.toStdString();
    QFile written(path);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), "AAABBB");
}

TEST_F(SpeechSynthesisClientTest, TheFirstFailureEndsALongTextWithoutAFile)
{
    // Three pieces of 400 cannot share a chunk, as two already make 800. The second answer fails,
    // so the third stays unused and the server sees 2 requests.
    server.script({reply("AAA"), reply(R"({"code":3050,"message":"busy"})"), reply("CCC")});
    const QString text = QStringLiteral("甲").repeated(400) + QStringLiteral("。") + QStringLiteral("乙").repeated(400)
                         + QStringLiteral("。") + QStringLiteral("丙").repeated(400);
    EXPECT_EQ(failure(client()->synthesizeLongText(text)), QStringLiteral("合成失败: busy"));
    EXPECT_EQ(server.requests().size(), 2);
    // entryList() is also empty for a folder that does not exist, so this holds whether or not the
    // folder was made.
    EXPECT_TRUE(QDir(folderPath()).entryList(QDir::Files).isEmpty());
}

TEST_F(SpeechSynthesisClientTest, ALongTextOfSentenceEndsAloneGivesAnEmptyFileAndNoRequest)
{
    // These 600 characters are over the limit and therefore cut, and every piece is blank after
    // trimming. No chunk is left, and the result is an empty file rather than an error.
    auto file = client()->synthesizeLongText(QStringLiteral("。 ").repeated(300));
    settle(file);
    EXPECT_TRUE(server.requests().isEmpty());
    EXPECT_EQ(QFileInfo(file.result()).size(), 0);
}

TEST_F(SpeechSynthesisClientTest, ATransportFailurePassesUnchanged)
{
    server.stopListening();
    const QString text = failure(client()->synthesizeToFile(QStringLiteral("x")));
    EXPECT_NE(text, QString());
    // That prefix marks failures reported by the service; an unreachable server must keep its own
    // message.
    EXPECT_FALSE(text.startsWith(QStringLiteral("合成失败"))) << text.toStdString();
    EXPECT_NE(text, QStringLiteral("(succeeded)"));
}

TEST_F(SpeechSynthesisClientTest, TheAudioFolderIsThisUsersAloneAndNeverFollowsALink)
{
    server.answer(200, "mp3");
    // A folder found with wider rights is narrowed to the owner.
    ASSERT_TRUE(QDir().mkpath(folderPath()));
    // mkpath() is subject to the umask, so the wide rights are set explicitly.
    ASSERT_EQ(::chmod(QFile::encodeName(folderPath()).constData(), 0777), 0);
    auto file = client()->synthesizeToFile(QStringLiteral("x"));
    settle(file);
    struct stat status {};
    ASSERT_EQ(::stat(QFile::encodeName(folderPath()).constData(), &status), 0);
    // The mask 07777 also covers the setuid, setgid and sticky bits, so the mode must be exactly
    // 0700.
    EXPECT_EQ(status.st_mode & 07777, 0700u);
    ASSERT_EQ(::stat(QFile::encodeName(file.result()).constData(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0600u);

    // A link planted in the folder's place is refused, and nothing is written where it points.
    const QString elsewhere = root.filePath(QStringLiteral("elsewhere"));
    ASSERT_TRUE(QDir().mkpath(elsewhere));
    // The real folder has to go first, because a link cannot be created under a name that is
    // taken.
    ASSERT_TRUE(QDir(folderPath()).removeRecursively());
    ASSERT_TRUE(QFile::link(elsewhere, folderPath()));
    EXPECT_NE(failure(client()->synthesizeToFile(QStringLiteral("x"))), QStringLiteral("(succeeded)"));
    EXPECT_TRUE(QDir(elsewhere).isEmpty());
}

} // namespace
