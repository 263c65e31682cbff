/*
 * Drives the transcription engine against a loopback HTTP server and checks what is sent, what
 * comes back and when the user is asked. The fixture builds a fresh engine and
 * SegmentedTranscriber for every call, so an answer that still holds in a later call has outlived
 * the engine that asked for it. Around the plain request and reply, the tests cover an error
 * status, the consent rules, a pipe in place of a recording and a stop request during the wait.
 * The last two tests need no server: one parses a reply directly, the other checks which engine is
 * chosen from a model folder and the AI settings.
 */
#include "support/LoopbackHttpServer.h"
#include "support/PrivateUserDefaults.h"
#include "support/ProcessStopGuard.h"
#include "support/QtTestPrinters.h"
#include "support/TempRoot.h"
#include "Core/Extensions/UserDefaults.h"
#include "Core/Storage/Backup/CancellationError.h"
#include "Voice/OpenAITranscriptionEngine.h"
#include "Voice/SegmentedTranscriber.h"
#include "Voice/SpeechEngineChoice.h"
#include "Voice/TranscriberError.h"
#include "Voice/TranscriptionConsent.h"

#include <QTest>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QByteArray openAIReply = R"({"task":"transcribe","language":"chinese","duration":4.2,"text":" 你好世界。今天不错 ",
 "segments":[{"id":0,"start":0.0,"end":1.5,"text":" 你好世界。"},{"id":1,"start":1.5,"end":4.2,"text":"今天不错"}]})";

// Tests change `apiKey` and `baseURL` between calls; `askedHosts` grows by one entry for each
// prompt shown and is never reset within a test.
class OpenAITranscriptionEngineTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        usePrivateUserDefaults();
        // The stored answer is dropped after the switch of defaults, so each test starts with
        // nobody asked yet.
        UserDefaults::standard()->remove(QStringLiteral("transcriptionUploadAllowed"));
        root.write("voice.m4a", QByteArray("AUDIO-BYTES"));
    }

    AIConfig config() const
    {
        AIConfig settings;
        settings.provider = AIConfig::Provider::custom;
        settings.apiKey = apiKey;
        // With no `baseURL` set, requests go to the loopback server. Both fields are read at each
        // call, so a change takes effect with the next transcription.
        settings.baseURL = baseURL.value_or(server.url());
        return settings;
    }

    // One short-file transcription through the engine; the prompt gives `answer`.
    QFuture<TranscriptionResult> transcribe(TranscriptionConsent::Answer answer)
    {
        SegmentedTranscriber::Setup setup;
        setup.engine = std::make_unique<OpenAITranscriptionEngine>(config(), [this, answer](const QString &host) {
            askedHosts.append(host);
            return QtFuture::makeReadyFuture(answer);
        });
        // The recording is only the bytes "AUDIO-BYTES", from which no length could be read, so
        // the length is given here.
        setup.media.duration = [](const QString &) { return 4.2; };
        setup.workRoot = root.filePath("work");
        SegmentedTranscriber transcriber(std::move(setup));
        auto future = transcriber.transcribeWithTimeline(root.filePath("voice.m4a"));
        // ASSERT_TRUE returns without a value and so cannot be used in a function that returns
        // one; after a timeout the test is marked failed and the unfinished future is still handed
        // back.
        EXPECT_TRUE(QTest::qWaitFor([&] { return future.isFinished(); }, 10000));
        return future;
    }

    // An empty string means success. `result()` rethrows what the worker threw and blocks while
    // the future is unfinished; an exception that is not a ZaveloError passes through to the test.
    static QString failure(const QFuture<TranscriptionResult> &future)
    {
        try {
            future.result();
        } catch (const ZaveloError &error) {
            return error.message();
        }
        return QString();
    }

    TempRoot root;
    LoopbackHttpServer server;
    QString apiKey = QStringLiteral("sk-test");
    std::optional<QString> baseURL;
    QStringList askedHosts;
};

constexpr auto allowed = TranscriptionConsent::Answer::allowed;
constexpr auto refused = TranscriptionConsent::Answer::refused;
constexpr auto unanswered = TranscriptionConsent::Answer::unanswered;
const QString notAuthorized = QStringLiteral("未授权语音识别，请在「设置 → AI 服务」中允许");

TEST_F(OpenAITranscriptionEngineTest, PostsTheFormWithTheKeyAndMapsTheSegments)
{
    server.answer(200, openAIReply);
    const TranscriptionResult result = transcribe(allowed).result();

    // Must stop the test when it fails, since `first()` on an empty list is undefined.
    ASSERT_EQ(server.requests().size(), 1);
    const LoopbackHttpServer::Recorded &request = server.requests().first();
    EXPECT_EQ(request.method, QByteArray("POST"));
    EXPECT_EQ(request.path, QByteArray("/v1/audio/transcriptions"));
    EXPECT_EQ(request.headers.value("authorization"), QByteArray("Bearer sk-test"));
    const QByteArray contentType = request.headers.value("content-type");
    ASSERT_TRUE(contentType.startsWith("multipart/form-data; boundary="));
    // The boundary is taken from the request's own header: everything after the first '=', so
    // "boundary=abc" gives "abc".
    const QByteArray boundary = contentType.mid(contentType.indexOf('=') + 1);
    const QList<QByteArray> parts = {
        "Content-Disposition: form-data; name=\"file\"; filename=\"voice.m4a\"\r\nContent-Type: audio/mp4\r\n\r\n"
        "AUDIO-BYTES\r\n",
        "Content-Disposition: form-data; name=\"model\"\r\n\r\nwhisper-1\r\n",
        "Content-Disposition: form-data; name=\"language\"\r\n\r\nzh\r\n",
        "Content-Disposition: form-data; name=\"response_format\"\r\n\r\nverbose_json\r\n",
        "Content-Disposition: form-data; name=\"timestamp_granularities[]\"\r\n\r\nsegment\r\n",
    };
    // Each part is looked for with its delimiter line in front, in whatever order the parts come;
    // only the closing delimiter has a fixed place, at the very end.
    for (const QByteArray &part : parts)
        EXPECT_TRUE(request.body.contains("--" + boundary + "\r\n" + part)) << part.toStdString();
    EXPECT_TRUE(request.body.endsWith("--" + boundary + "--\r\n"));

    EXPECT_EQ(result.text, QStringLiteral("你好世界。今天不错"));
    ASSERT_EQ(result.transcript.segments.size(), 2);
    EXPECT_EQ(result.transcript.segments[1].text, QStringLiteral("今天不错"));
    EXPECT_DOUBLE_EQ(result.transcript.segments[1].start, 1.5);
    // 4.2 - 1.5 is not exactly 2.7 in binary floating point, hence the tolerance.
    EXPECT_NEAR(result.transcript.segments[1].duration, 2.7, 1e-9);

    // Asked once for the host; the answer is kept.
    EXPECT_EQ(askedHosts, QStringList({QStringLiteral("127.0.0.1")}));
    transcribe(allowed).waitForFinished();
    EXPECT_EQ(askedHosts.size(), 1);
    EXPECT_EQ(TranscriptionConsent::question(QStringLiteral("api.example.com")),
              QStringLiteral("转文字需要把录音发送到你设置的 AI 服务（api.example.com），是否允许？"));
}

TEST_F(OpenAITranscriptionEngineTest, AnErrorStatusCarriesItsBody)
{
    server.answer(401, R"({"error":"invalid key"})");
    // The body is compared whole after the status, so the JSON has to reach the message as it was
    // received.
    EXPECT_EQ(failure(transcribe(allowed)), QStringLiteral(R"(语音识别失败: HTTP 401: {"error":"invalid key"})"));
}

// A closed question sends nothing, refuses nothing (the transcription is only called off)
// and is not remembered; "不允许" is remembered only for the host and key it was given for,
// and the key itself is never stored.
TEST_F(OpenAITranscriptionEngineTest, OnlyAnAnswerIsRememberedAndOnlyForItsHostAndKey)
{
    server.answer(200, openAIReply);
    // The steps build on each other's stored answers, so their order matters, and `asked` is the
    // running total of prompts. Where an answer should hold, `prompt` is its opposite: in step
    // three the prompt would allow, so asking again by mistake would change the outcome as well as
    // the count.
    const struct {
        const char *name;
        QString key;
        std::optional<QString> base;
        TranscriptionConsent::Answer prompt;
        QString outcome;
        qsizetype asked;
    } steps[] = {
        {"closed without an answer", "sk-test", std::nullopt, unanswered, QStringLiteral("操作已取消"), 1},
        {"asked again, refused", "sk-test", std::nullopt, refused, notAuthorized, 2},
        {"the refusal holds", "sk-test", std::nullopt, allowed, notAuthorized, 2},
        {"another host asks again", "sk-test", QStringLiteral("http://localhost:1"), refused, notAuthorized, 3},
        {"another key asks again", "sk-other", std::nullopt, allowed, QStringLiteral("你好世界。今天不错"), 4},
        {"the allowance holds", "sk-other", std::nullopt, refused, QStringLiteral("你好世界。今天不错"), 4},
    };
    for (const auto &step : steps) {
        SCOPED_TRACE(step.name);
        apiKey = step.key;
        baseURL = step.base;
        const auto done = transcribe(step.prompt);
        // `result()` is read only when there was no failure, as it would throw otherwise.
        EXPECT_EQ(failure(done).isEmpty() ? done.result().text : failure(done), step.outcome);
        EXPECT_EQ(askedHosts.size(), step.asked);
    }
    // Only the last two steps are allowed to send; the four before them end without a request.
    EXPECT_EQ(server.requests().size(), 2);
    const auto defaults = UserDefaults::standard();
    for (const QString &key : defaults->allKeys()) {
        const QString stored = key + QLatin1Char('=') + defaults->value(key).toString();
        EXPECT_FALSE(stored.contains(QStringLiteral("sk-"))) << stored.toStdString();
    }
}

// A recording is read on a worker of the pool: a pipe named like one must not hold that
// worker until some writer comes, nor be sent anywhere.
TEST_F(OpenAITranscriptionEngineTest, APipeNamedLikeTheRecordingIsRefusedAtOnce)
{
    server.answer(200, openAIReply);
    const QString pipe = root.filePath("voice.m4a");
    // mkfifo fails on a name that exists, so the fixture's recording has to go first.
    ASSERT_TRUE(QFile::remove(pipe));
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    SegmentedTranscriber::Setup setup;
    setup.engine = std::make_unique<OpenAITranscriptionEngine>(
        config(), [](const QString &) { return QtFuture::makeReadyFuture(allowed); });
    setup.media.duration = [](const QString &) { return 4.2; };
    SegmentedTranscriber transcriber(std::move(setup));
    const auto future = transcriber.transcribeWithTimeline(pipe);

    // Noted before the writer below opens the pipe, since that could release a blocked reader and
    // hide the wait. Opened with O_NONBLOCK for writing, a pipe without a reader fails at once, so
    // this cleanup cannot hang either.
    const bool settled = QTest::qWaitFor([&] { return future.isFinished(); }, 10000);
    // A reader held in the open goes on once a writer comes and goes: no worker stays blocked.
    if (const int writer = ::open(QFile::encodeName(pipe).constData(), O_WRONLY | O_NONBLOCK); writer >= 0)
        ::close(writer);
    ASSERT_TRUE(QTest::qWaitFor([&] { return future.isFinished(); }, 10000));
    EXPECT_TRUE(settled) << "the read waited for a writer";
    EXPECT_TRUE(failure(future).contains(QStringLiteral("voice.m4a"))) << failure(future).toStdString();
    EXPECT_TRUE(server.requests().isEmpty());
}

// A quit asks every long job to stop: the worker waiting for a service that holds its
// answer gives up at once with a cancellation (nothing to tell the user), so the quit never
// waits for the service.
TEST_F(OpenAITranscriptionEngineTest, AStopRequestEndsTheWaitForAnAnswer)
{
    server.script({{200, QByteArray(), {}, true}});
    SegmentedTranscriber::Setup setup;
    setup.engine = std::make_unique<OpenAITranscriptionEngine>(
        config(), [](const QString &) { return QtFuture::makeReadyFuture(allowed); });
    setup.media.duration = [](const QString &) { return 4.2; };
    SegmentedTranscriber transcriber(std::move(setup));
    const auto future = transcriber.transcribeWithTimeline(root.filePath("voice.m4a"));
    // The stop must come once the request has arrived; sooner, it would test a stop before sending
    // instead of one during the wait.
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.requests().size() == 1; }, 30000));

    // The stop request is shared by the whole process, so the guard is in place before it is made.
    const ProcessStopGuard quits;
    ProcessStop::shared().request();
    ASSERT_TRUE(QTest::qWaitFor([&] { return future.isFinished(); }, 30000)) << "the wait outlived the stop request";
    EXPECT_THROW(future.result(), CancellationError);
    // Still one request: the stopped call was not sent a second time.
    EXPECT_EQ(server.requests().size(), 1);
}

TEST(OpenAITranscriptionReplyTest, ShiftsSegmentsByThePieceStart)
{
    // The second argument is where the piece starts in the whole recording: 0.0 + 55 = 55 and 1.5
    // + 55 = 56.5.
    const TranscriptionResult result = OpenAITranscriptionEngine::parseReply(openAIReply, 55);
    ASSERT_EQ(result.transcript.segments.size(), 2);
    EXPECT_DOUBLE_EQ(result.transcript.segments[0].start, 55);
    EXPECT_DOUBLE_EQ(result.transcript.segments[1].start, 56.5);
    EXPECT_THROW(OpenAITranscriptionEngine::parseReply("<html>", 0), TranscriberError);
}

TEST(SpeechEngineChoiceTest, PrefersTheLocalModelThenAnOpenAICompatibleServiceWithAKey)
{
    TempRoot models;
    models.write("zh-Hans/am/mdef", QByteArray("x"));
    models.write("zh-Hans/zh.lm", QByteArray("x"));
    models.write("zh-Hans/zh.dic", QByteArray("x"));
    enum class Engine { none, local, online };
    struct Case {
        bool model;
        AIConfig::Provider provider;
        QString key;
        Engine expected;
    };
    // The first case has both a model and a usable key, so it shows that the model wins. The last
    // three have no model and differ from the online cases in the key or the provider.
    const QList<Case> cases = {
        {true, AIConfig::Provider::openai, "sk", Engine::local},
        {false, AIConfig::Provider::openai, "sk", Engine::online},
        {false, AIConfig::Provider::custom, "sk", Engine::online},
        {false, AIConfig::Provider::openai, "", Engine::none},
        {false, AIConfig::Provider::deepseek, "sk", Engine::none},
        {false, AIConfig::Provider::claude, "sk", Engine::none},
    };
    for (const Case &c : cases) {
        SpeechEngineChoice choice;
        choice.modelFolder = models.filePath(c.model ? "zh-Hans" : "missing");
        choice.aiConfig.provider = c.provider;
        choice.aiConfig.apiKey = c.key;
        // The same address is set in every case, so it cannot be what separates the outcomes.
        choice.aiConfig.baseURL = QStringLiteral("https://api.example.com");
        const auto engine = choice.make();
        // The null check comes first; a non-null engine that is not a PocketSphinxEngine counts as
        // online.
        const Engine made = !engine                                                  ? Engine::none
                            : dynamic_cast<PocketSphinxEngine *>(engine.get()) != nullptr ? Engine::local
                                                                                          : Engine::online;
        EXPECT_EQ(made, c.expected) << c.provider.rawValue().toStdString() << ' ' << c.model;
    }
}

} // namespace
