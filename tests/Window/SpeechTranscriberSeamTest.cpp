#include "Core/Extensions/UserDefaults.h"
#include "Core/Extensions/ZaveloError.h"
#include "Editor/Card/SpeechSeams.h"
#include "Voice/SpokenAudioFixture.h"
#include "Voice/TranscriptionConsent.h"
#include "Window/SpeechTranscriberSeam.h"
#include "support/LoopbackHttpServer.h"
#include "support/PrivateUserDefaults.h"
#include "support/QtTestPrinters.h"
#include "support/TempRoot.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// The card's transcription through the application's transcriber, served by a loopback
// OpenAI-compatible service: the user is asked in a question box before the upload.
class SpeechTranscriberSeamTest : public ::testing::Test {
protected:
    SpeechTranscriberSeamTest()
    {
        usePrivateUserDefaults();
        UserDefaults::standard()->remove(QStringLiteral("transcriptionUploadAllowed"));
        server.answer(200, R"({"text":"你好","segments":[{"start":0.2,"end":0.9,"text":"你好"}]})");
        AIConfig settings;
        settings.provider = AIConfig::Provider::openai;
        settings.apiKey = QStringLiteral("sk-test");
        settings.baseURL = server.url();
        SpeechTranscriberSeam::install([settings] { return settings; });
    }
    ~SpeechTranscriberSeamTest() override { SpeechSeams::registerTranscriber(nullptr); }

    static QMessageBox *openQuestion()
    {
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            if (auto *box = qobject_cast<QMessageBox *>(widget); box && box->isVisible())
                return box;
        }
        return nullptr;
    }

    TempRoot root;
    LoopbackHttpServer server;
};

TEST_F(SpeechTranscriberSeamTest, TheUsersAnswerDecidesTheUpload)
{
    const QString audio = root.filePath("voice.wav");
    ASSERT_TRUE(SpokenAudio::runTool("sox", {"-n", "-r", "16000", "-c", "1", audio, "synth", "1", "sine", "300"}));
    struct Case {
        QString button;
        QString outcome;
        int requests;
    };
    const QList<Case> cases = {
        {QStringLiteral("不允许"), QStringLiteral("未授权语音识别，请在系统设置中允许"), 0},
        {QStringLiteral("允许"), QStringLiteral("你好"), 1},
    };
    for (const Case &c : cases) {
        UserDefaults::standard()->remove(QStringLiteral("transcriptionUploadAllowed"));
        std::shared_ptr<SpeechTranscriber> transcriber = SpeechSeams::registered().transcriber();
        ASSERT_TRUE(transcriber);
        auto future = transcriber->transcribeWithTimeline(audio);

        QMessageBox *question = nullptr;
        ASSERT_TRUE(QTest::qWaitFor([&] { return (question = openQuestion()) != nullptr; }, 10000));
        EXPECT_EQ(question->text(), TranscriptionConsent::question(QStringLiteral("127.0.0.1")));
        QPushButton *button = nullptr;
        for (QAbstractButton *candidate : question->buttons()) {
            if (candidate->text() == c.button)
                button = qobject_cast<QPushButton *>(candidate);
        }
        ASSERT_TRUE(button);
        button->click();

        ASSERT_TRUE(QTest::qWaitFor([&] { return future.isFinished(); }, 10000));
        QString outcome;
        try {
            const SpeechTranscriber::TranscriptionResult result = future.result();
            outcome = result.text;
            EXPECT_EQ(result.totalSegmentCount, 1);
            ASSERT_EQ(result.transcript.segments.size(), 1);
            EXPECT_DOUBLE_EQ(result.transcript.segments[0].start, 0.2);
        } catch (const ZaveloError &error) {
            outcome = error.message();
        }
        EXPECT_EQ(outcome, c.outcome) << c.button.toStdString();
        EXPECT_EQ(server.requests().size(), c.requests);
    }
}

// Closing the question is no answer: nothing is sent, and the next transcription asks again.
TEST_F(SpeechTranscriberSeamTest, AQuestionClosedWithoutAnAnswerAsksAgain)
{
    const QString audio = root.filePath("voice.wav");
    ASSERT_TRUE(SpokenAudio::runTool("sox", {"-n", "-r", "16000", "-c", "1", audio, "synth", "1", "sine", "300"}));
    for (const bool answer : {false, true}) {
        const std::shared_ptr<SpeechTranscriber> transcriber = SpeechSeams::registered().transcriber();
        ASSERT_TRUE(transcriber);
        auto future = transcriber->transcribeWithTimeline(audio);
        QMessageBox *question = nullptr;
        ASSERT_TRUE(QTest::qWaitFor([&] { return (question = openQuestion()) != nullptr; }, 10000)) << answer;
        if (answer) {
            for (QAbstractButton *button : question->buttons())
                if (button->text() == QStringLiteral("允许"))
                    button->click();
        } else {
            question->close();
        }
        ASSERT_TRUE(QTest::qWaitFor([&] { return future.isFinished(); }, 10000));
        EXPECT_EQ(server.requests().size(), answer ? 1 : 0);
    }
}

} // namespace
