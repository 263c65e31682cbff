#include "support/LoopbackHttpServer.h"
#include "support/PrivateUserDefaults.h"
#include "support/QtTestPrinters.h"
#include "support/TempRoot.h"
#include "Core/Extensions/UserDefaults.h"
#include "Voice/OpenAITranscriptionEngine.h"
#include "Voice/SegmentedTranscriber.h"
#include "Voice/SpeechEngineChoice.h"
#include "Voice/TranscriberError.h"
#include "Voice/TranscriptionConsent.h"

#include <QTest>
#include <gtest/gtest.h>

namespace {

const QByteArray openAIReply = R"({"task":"transcribe","language":"chinese","duration":4.2,"text":" 你好世界。今天不错 ",
 "segments":[{"id":0,"start":0.0,"end":1.5,"text":" 你好世界。"},{"id":1,"start":1.5,"end":4.2,"text":"今天不错"}]})";

class OpenAITranscriptionEngineTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        usePrivateUserDefaults();
        UserDefaults::standard()->remove(QStringLiteral("transcriptionUploadAllowed"));
        root.write("voice.m4a", QByteArray("AUDIO-BYTES"));
    }

    AIConfig config() const
    {
        AIConfig settings;
        settings.provider = AIConfig::Provider::custom;
        settings.apiKey = QStringLiteral("sk-test");
        settings.baseURL = server.url();
        return settings;
    }

    // One short-file transcription through the engine; the prompt answers `allow`.
    QFuture<TranscriptionResult> transcribe(bool allow)
    {
        SegmentedTranscriber::Setup setup;
        setup.engine = std::make_unique<OpenAITranscriptionEngine>(config(), [this, allow](const QString &host) {
            askedHosts.append(host);
            return QtFuture::makeReadyFuture(allow);
        });
        setup.media.duration = [](const QString &) { return 4.2; };
        setup.workRoot = root.filePath("work");
        SegmentedTranscriber transcriber(std::move(setup));
        auto future = transcriber.transcribeWithTimeline(root.filePath("voice.m4a"));
        EXPECT_TRUE(QTest::qWaitFor([&] { return future.isFinished(); }, 10000));
        return future;
    }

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
    QStringList askedHosts;
};

TEST_F(OpenAITranscriptionEngineTest, PostsTheFormWithTheKeyAndMapsTheSegments)
{
    server.answer(200, openAIReply);
    const TranscriptionResult result = transcribe(true).result();

    ASSERT_EQ(server.requests().size(), 1);
    const LoopbackHttpServer::Recorded &request = server.requests().first();
    EXPECT_EQ(request.method, QByteArray("POST"));
    EXPECT_EQ(request.path, QByteArray("/v1/audio/transcriptions"));
    EXPECT_EQ(request.headers.value("authorization"), QByteArray("Bearer sk-test"));
    const QByteArray contentType = request.headers.value("content-type");
    ASSERT_TRUE(contentType.startsWith("multipart/form-data; boundary="));
    const QByteArray boundary = contentType.mid(contentType.indexOf('=') + 1);
    const QList<QByteArray> parts = {
        "Content-Disposition: form-data; name=\"file\"; filename=\"voice.m4a\"\r\nContent-Type: audio/mp4\r\n\r\n"
        "AUDIO-BYTES\r\n",
        "Content-Disposition: form-data; name=\"model\"\r\n\r\nwhisper-1\r\n",
        "Content-Disposition: form-data; name=\"language\"\r\n\r\nzh\r\n",
        "Content-Disposition: form-data; name=\"response_format\"\r\n\r\nverbose_json\r\n",
        "Content-Disposition: form-data; name=\"timestamp_granularities[]\"\r\n\r\nsegment\r\n",
    };
    for (const QByteArray &part : parts)
        EXPECT_TRUE(request.body.contains("--" + boundary + "\r\n" + part)) << part.toStdString();
    EXPECT_TRUE(request.body.endsWith("--" + boundary + "--\r\n"));

    EXPECT_EQ(result.text, QStringLiteral("你好世界。今天不错"));
    ASSERT_EQ(result.transcript.segments.size(), 2);
    EXPECT_EQ(result.transcript.segments[1].text, QStringLiteral("今天不错"));
    EXPECT_DOUBLE_EQ(result.transcript.segments[1].start, 1.5);
    EXPECT_NEAR(result.transcript.segments[1].duration, 2.7, 1e-9);

    // Asked once for the host; the answer is kept.
    EXPECT_EQ(askedHosts, QStringList({QStringLiteral("127.0.0.1")}));
    transcribe(true).waitForFinished();
    EXPECT_EQ(askedHosts.size(), 1);
    EXPECT_EQ(TranscriptionConsent::question(QStringLiteral("api.example.com")),
              QStringLiteral("转文字需要把录音发送到你设置的 AI 服务（api.example.com），是否允许？"));
}

TEST_F(OpenAITranscriptionEngineTest, AnErrorStatusCarriesItsBody)
{
    server.answer(401, R"({"error":"invalid key"})");
    EXPECT_EQ(failure(transcribe(true)), QStringLiteral(R"(语音识别失败: HTTP 401: {"error":"invalid key"})"));
}

TEST_F(OpenAITranscriptionEngineTest, RefusalSendsNothingAndIsRemembered)
{
    server.answer(200, openAIReply);
    EXPECT_EQ(failure(transcribe(false)), QStringLiteral("未授权语音识别，请在系统设置中允许"));
    EXPECT_EQ(failure(transcribe(true)), QStringLiteral("未授权语音识别，请在系统设置中允许"));
    EXPECT_EQ(askedHosts.size(), 1);
    EXPECT_TRUE(server.requests().isEmpty());
}

TEST(OpenAITranscriptionReplyTest, ShiftsSegmentsByThePieceStart)
{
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
        choice.aiConfig.baseURL = QStringLiteral("https://api.example.com");
        const auto engine = choice.make();
        const Engine made = !engine                                                  ? Engine::none
                            : dynamic_cast<PocketSphinxEngine *>(engine.get()) != nullptr ? Engine::local
                                                                                          : Engine::online;
        EXPECT_EQ(made, c.expected) << c.provider.rawValue().toStdString() << ' ' << c.model;
    }
}

} // namespace
