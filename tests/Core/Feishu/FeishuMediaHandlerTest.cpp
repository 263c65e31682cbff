/*
 * Checks how picture and voice messages become memos, at two levels. Some tests send an event
 * through the connected bridge and a fake platform, then look at the reactions, acknowledgements
 * and stored files. The table tests build a handler of their own on the bridge's API client and
 * writer, with a replaced conversion, and wait for the future it returns. Both levels read the
 * outcome back from the temporary root and from the captured log.
 */
#include "Core/Feishu/FeishuMediaHandler.h"
#include "Core/Storage/DayStore.h"
#include "FeishuBridgeFixture.h"
#include "Voice/TranscriberError.h"
#include "support/LogCapture.h"

#include <QBuffer>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

namespace {

// A transcriber with one fixed answer: the given text, or a recognition failure when there is
// none. Its futures are already finished when returned, so no thread is involved. An empty or
// blank text still counts as a success; only a missing one fails.
class FeishuMediaTranscriberStub : public VoiceTranscriber {
public:
    explicit FeishuMediaTranscriberStub(std::optional<QString> text) : m_text(std::move(text)) {}
    QFuture<TranscriptionResult> transcribeWithTimeline(const QString &, ProgressHandler) override
    {
        // The error travels inside the future instead of being thrown by the call, so the caller
        // meets it when it takes the result.
        if (!m_text)
            return QtFuture::makeExceptionalFuture<TranscriptionResult>(
                std::make_exception_ptr(TranscriberError::recognitionFailed("没有声音")));
        TranscriptionResult result;
        result.text = *m_text;
        return QtFuture::makeReadyFuture(result);
    }

private:
    std::optional<QString> m_text;
};

class FeishuMediaHandlerTest : public FeishuBridgeFixture {
protected:
    QByteArray mediaEvent(const QString &type, const QJsonObject &content)
    {
        // The content is JSON serialised into a string inside the outer JSON, so it is encoded
        // twice. The fixed id om_m is the one in the download paths that the tests answer.
        const QJsonObject message{{"message_id", "om_m"}, {"chat_type", "p2p"}, {"message_type", type},
                                  {"content", QString::fromUtf8(QJsonDocument(content).toJson(QJsonDocument::Compact))}};
        return QJsonDocument(QJsonObject{{"event", QJsonObject{{"message", message}}}}).toJson(QJsonDocument::Compact);
    }
    // Sends the event and waits for its one reaction.
    void deliver(const QByteArray &payload)
    {
        platform.send(FakeFeishuPlatform::event(3, payload));
        // On a timeout this assertion leaves only the helper; the calling test goes on to its own
        // checks.
        ASSERT_TRUE(waitUntil([&] { return platform.reactions().size() == 1; }));
    }
    // Reads through a new DayStore on each call, so the memos come from disk and not from the
    // state of the bridge. The default day is the one on which the tests expect the platform's
    // events to land.
    QList<Memo> memos(QDate day = QDate(2024, 5, 10)) { return DayStore(DiskPaths(root.path())).listMemos(day); }
    QStringList dayFiles(const QString &suffix, QDate day = QDate(2024, 5, 10)) const
    {
        // Matches paths relative to the root, such as 2024-05-10/name.png. The suffix goes into
        // the expression unescaped, so pass plain letters without a dot.
        return root.files().filter(QRegularExpression("^" + day.toString("yyyy-MM-dd") + "/.*\\." + suffix + "$"));
    }
    static QByteArray png()
    {
        // Encodes a real image, because the writer takes a file's extension from its bytes when it
        // recognises them.
        QImage image(4, 4, QImage::Format_RGB32);
        image.fill(Qt::red);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        return bytes;
    }
};

TEST_F(FeishuMediaHandlerTest, AnImageNotFoundGetsTheCryingReactionAndNoAcknowledgement)
{
    LogCapture log;
    // The path stops before the key, which the request appends.
    platform.answer("/open-apis/im/v1/messages/om_m/resources/", 404, "{}");
    connectBridge();
    deliver(mediaEvent("image", {{"image_key", "img_1"}}));
    EXPECT_EQ(platform.reactions(), QList<QByteArray>{"CRY"});
    EXPECT_TRUE(platform.acks().isEmpty());
    EXPECT_TRUE(log.contains("图片下载失败 image_key=<private>："));
    // The key must not appear anywhere in the log, not just be masked in the line above.
    EXPECT_FALSE(log.contains("img_1"));
    EXPECT_TRUE(root.files().filter("2024-05-10").isEmpty());
    // The chat log keeps an entry for the message even though its picture was lost.
    EXPECT_EQ(FeishuLogStore::shared(DiskPaths(root.path())).load().first().text, "[图片]");
}

TEST_F(FeishuMediaHandlerTest, APngIsStoredAsPngInTheEventsDay)
{
    LogCapture log;
    platform.answer("/open-apis/im/v1/messages/om_m/resources/", 200, png());
    connectBridge();
    deliver(mediaEvent("image", {{"image_key", "img_1"}}));
    // deliver() returns on the reaction, and the acknowledgement may still be on its way, so it
    // gets a wait of its own.
    ASSERT_TRUE(waitUntil([&] { return platform.acks().size() == 1; }));
    EXPECT_EQ(platform.reactions(), QList<QByteArray>{"THUMBSUP"});
    EXPECT_TRUE(platform.requestsTo("/resources/img_1?type=image").size() == 1);
    ASSERT_EQ(dayFiles("png").size(), 1);
    ASSERT_EQ(memos().size(), 1);
    EXPECT_EQ(memos().first().body.trimmed(), FeishuMediaHandler::imageBody);
    EXPECT_EQ(written.size(), 1);
    EXPECT_TRUE(log.lines(QtInfoMsg).contains("com.corvane.Zavelo.feishu: 已记录图片 seq=1"))
        << log.lines().join('\n').toStdString();
}

TEST_F(FeishuMediaHandlerTest, VoiceBodiesFollowTheTranscript)
{
    struct Case {
        const char *name;
        std::optional<QString> transcript; // none: transcription fails
        bool engine;
        QString body;
        QString finishedLine; // empty: none is logged
    };
    // The first transcript trims to 买菜🍎, three characters to a reader but four UTF-16 units,
    // because the apple takes a surrogate pair; QString::size() would give 4. The other three rows
    // all fall back to the default body.
    const QList<Case> cases{
        // The length counts characters as the user sees them: the apple is one.
        {"transcribed", QStringLiteral("  买菜🍎\n"), true, QStringLiteral("🎙️ 买菜🍎"),
         QStringLiteral("语音转录完成（3 字）")},
        {"blank transcript", QStringLiteral(" \n"), true, FeishuMediaHandler::defaultVoiceBody, {}},
        {"failed transcription", std::nullopt, true, FeishuMediaHandler::defaultVoiceBody, {}},
        {"no engine", std::nullopt, false, FeishuMediaHandler::defaultVoiceBody, {}},
    };
    platform.answer("/open-apis/im/v1/messages/om_m/resources/", 200, "OggS voice");
    // Has to come before the handlers, which are given pointers to this bridge's API client and
    // writer.
    makeBridge();
    // Ignores its input and always succeeds, so neither real audio nor an encoder is needed here.
    const auto convert = [](const QByteArray &) { return std::optional<QByteArray>(QByteArray("m4a bytes")); };
    QDate day(2024, 5, 1);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture log;
        // Moved on before use, so the four cases run on 2 to 5 May. On a shared day the second
        // memo would no longer be seq=1, and the checks for a single memo and file would fail.
        day = day.addDays(1); // one day per case
        // A null transcriber stands for a missing engine, as distinct from an engine that fails.
        const auto transcriber = [c]() -> std::unique_ptr<VoiceTranscriber> {
            return c.engine ? std::make_unique<FeishuMediaTranscriberStub>(c.transcript) : nullptr;
        };
        FeishuMediaHandler handler({DiskPaths(root.path()), &bridge->api(), &bridge->writer(),
                                    [this] { return bridge->ensureToken(); }, {}, convert, transcriber},
                                   nullptr);
        QFuture<bool> done = handler.handle(FeishuMessageIntake::MediaKind::audio, "f_1", "om_" + QString(c.name), day);
        ASSERT_TRUE(waitUntil([&] { return done.isFinished(); }));
        // True in all four cases: a voice message without a usable transcript is still recorded,
        // with its audio file.
        EXPECT_TRUE(done.result());
        ASSERT_EQ(memos(day).size(), 1);
        EXPECT_EQ(memos(day).first().body.trimmed(), c.body);
        EXPECT_EQ(dayFiles("m4a", day).size(), 1);
        const QStringList info = log.lines(QtInfoMsg);
        EXPECT_TRUE(info.contains("com.corvane.Zavelo.feishu: 已记录语音 seq=1")) << info.join('\n').toStdString();
        if (c.finishedLine.isEmpty())
            EXPECT_TRUE(info.filter("语音转录完成").isEmpty()) << info.join('\n').toStdString();
        else
            EXPECT_TRUE(info.contains("com.corvane.Zavelo.feishu: " + c.finishedLine)) << info.join('\n').toStdString();
    }
}

// Media that cannot be converted or stored is dropped, and each such loss is an error.
TEST_F(FeishuMediaHandlerTest, MediaLostOnTheWayIsLoggedAsAnError)
{
    struct Case {
        const char *name;
        FeishuMessageIntake::MediaKind kind;
        bool converts;
        QString logged;
    };
    const QList<Case> cases{
        {"image not stored", FeishuMessageIntake::MediaKind::image, true, QStringLiteral("图片落地失败")},
        {"voice not converted", FeishuMessageIntake::MediaKind::audio, false, QStringLiteral("语音转码失败，不记录")},
        {"voice not stored", FeishuMessageIntake::MediaKind::audio, true, QStringLiteral("语音落地失败")},
    };
    platform.answer("/open-apis/im/v1/messages/om_m/resources/", 200, png());
    makeBridge();
    // A file where the day's folder belongs: nothing can be stored on that day.
    const QDate day(2024, 5, 9);
    root.write(day.toString("yyyy-MM-dd"), QByteArray("not a folder"));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture log;
        // An empty optional is how a conversion reports failure; it ends the voice message before
        // anything is stored.
        const auto convert = [c](const QByteArray &) {
            return c.converts ? std::optional<QByteArray>(QByteArray("m4a bytes")) : std::nullopt;
        };
        FeishuMediaHandler handler({DiskPaths(root.path()), &bridge->api(), &bridge->writer(),
                                    [this] { return bridge->ensureToken(); }, {}, convert, {}},
                                   nullptr);
        QFuture<bool> done = handler.handle(c.kind, "key_1", "om_m", day);
        ASSERT_TRUE(waitUntil([&] { return done.isFinished(); }));
        // The loss comes back as false and not as an exception, which result() would rethrow here.
        EXPECT_FALSE(done.result());
        EXPECT_TRUE(log.lines(QtCriticalMsg).contains("com.corvane.Zavelo.feishu: " + c.logged))
            << log.lines().join('\n').toStdString();
    }
}

TEST_F(FeishuMediaHandlerTest, AnOggOpusMessageBecomesAnM4aMemo)
{
    TempRoot scratch;
    QProcess ffmpeg;
    // Makes half a second of a 440 Hz tone as Opus in Ogg. This needs an ffmpeg with libopus on
    // the path; if it cannot start, the wait below fails.
    ffmpeg.start("ffmpeg", {"-v", "error", "-f", "lavfi", "-i", "sine=frequency=440:duration=0.5", "-c:a", "libopus",
                            scratch.filePath("voice.ogg")});
    ASSERT_TRUE(ffmpeg.waitForFinished(60000));
    ASSERT_EQ(ffmpeg.exitCode(), 0) << ffmpeg.readAllStandardError().toStdString();
    platform.answer("/open-apis/im/v1/messages/om_m/resources/", 200, scratch.read("voice.ogg"));
    connectBridge();
    platform.send(FakeFeishuPlatform::event(3, mediaEvent("audio", {{"file_key", "f_1"}})));
    // The conversion is real in this test, so the wait may last up to 120 seconds.
    ASSERT_TRUE(QTest::qWaitFor([&] { return platform.acks().size() == 1; }, 120000));
    EXPECT_EQ(platform.reactions(), QList<QByteArray>{"THUMBSUP"});
    EXPECT_EQ(platform.requestsTo("/resources/f_1?type=file").size(), 1);
    const QStringList stored = dayFiles("m4a");
    ASSERT_EQ(stored.size(), 1);
    // In an MP4 file the first four bytes are a box size and the next four its type. Finding
    // "ftyp" there shows the audio was really converted, not just renamed.
    EXPECT_EQ(root.read(stored.first()).mid(4, 4), "ftyp");
    ASSERT_EQ(memos().size(), 1);
    EXPECT_EQ(memos().first().body.trimmed(), FeishuMediaHandler::defaultVoiceBody);
    // The stored path is day/name, and section('/', 1) keeps the name: a memo lists its
    // attachments without the folder.
    EXPECT_EQ(memos().first().attachments(), QStringList{stored.first().section('/', 1)});
}

} // namespace
