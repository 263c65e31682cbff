/*
 * Follows a recording from the card's transcription seam through the consent question to a local
 * HTTP server and back. The fixture installs the transcriber with settings that point to that
 * server; each test fetches it from the registry, starts a transcription and handles the message
 * box that appears. What counts is how many requests reached the server and whether an answer was
 * remembered. The future finishes only after the question is dealt with, so the tests must keep
 * the event loop running while they wait.
 */
#include "Core/Extensions/UserDefaults.h"
#include "Core/Extensions/ZaveloError.h"
#include "DesignSystem/DSAlert.h"
#include "Editor/Card/SpeechSeams.h"
#include "Voice/SpokenAudioFixture.h"
#include "Voice/TranscriptionConsent.h"
#include "Window/SpeechTranscriberSeam.h"
#include "support/LoopbackHttpServer.h"
#include "support/ManualAnimationClock.h"
#include "support/PrivateUserDefaults.h"
#include "support/QtTestPrinters.h"
#include "support/TempRoot.h"

#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <chrono>
#include <gtest/gtest.h>

namespace {

// The card's transcription through the application's transcriber, served by a loopback
// OpenAI-compatible service: the user is asked in a question box before the upload.
class SpeechTranscriberSeamTest : public ::testing::Test {
protected:
    SpeechTranscriberSeamTest()
    {
        // The switch to private defaults comes first, so that removing the stored answer touches
        // only the private ones.
        usePrivateUserDefaults();
        UserDefaults::standard()->remove(QStringLiteral("transcriptionUploadAllowed"));
        // One segment from 0.2 to 0.9 seconds; the first test checks its start time and the
        // segment count.
        server.answer(200, R"({"text":"你好","segments":[{"start":0.2,"end":0.9,"text":"你好"}]})");
        AIConfig settings;
        settings.provider = AIConfig::Provider::openai;
        settings.apiKey = QStringLiteral("sk-test");
        settings.baseURL = server.url();
        // The callback holds its own copy of the settings, because the local variable ends with
        // the constructor.
        SpeechTranscriberSeam::install([settings] { return settings; });
    }
    // Takes the transcriber out of the registry, so none is left pointing at a server that goes
    // away with this fixture.
    ~SpeechTranscriberSeamTest() override { SpeechSeams::registerTranscriber(nullptr); }

    // Returns the first visible message box, or null when there is none, so it can be polled until
    // the question opens.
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
    // Time stands still unless a test advances it, which decides whether the question's quiet
    // period for keys has passed.
    ManualAnimationClock clock;
};

TEST_F(SpeechTranscriberSeamTest, TheUsersAnswerDecidesTheUpload)
{
    const QString audio = root.filePath("voice.wav");
    // Has sox synthesize one second of a 300 Hz tone, 16 kHz mono, so the test needs that tool but
    // no audio file of its own.
    ASSERT_TRUE(SpokenAudio::runTool("sox", {"-n", "-r", "16000", "-c", "1", audio, "synth", "1", "sine", "300"}));
    struct Case {
        QString button;
        QString outcome;
        // Counts all requests since the fixture started, not those of one case: 0 after the
        // refusal, then 1 after the permission. The order of the cases matters for this.
        int requests;
    };
    const QList<Case> cases = {
        {QStringLiteral("不允许"), QStringLiteral("未授权语音识别，请在「设置 → AI 服务」中允许"), 0},
        {QStringLiteral("允许"), QStringLiteral("你好"), 1},
    };
    for (const Case &c : cases) {
        // Forgets the previous round's answer; otherwise the refusal could stand and the second
        // round would wait for a question that does not come.
        UserDefaults::standard()->remove(QStringLiteral("transcriptionUploadAllowed"));
        std::shared_ptr<SpeechTranscriber> transcriber = SpeechSeams::registered().transcriber();
        ASSERT_TRUE(transcriber);
        auto future = transcriber->transcribeWithTimeline(audio);

        QMessageBox *question = nullptr;
        ASSERT_TRUE(QTest::qWaitFor([&] { return (question = openQuestion()) != nullptr; }, 10000));
        // The question names the host the recording would go to, here the loopback address.
        EXPECT_EQ(question->informativeText(), TranscriptionConsent::question(QStringLiteral("127.0.0.1")));
        QAbstractButton *button = nullptr;
        for (QAbstractButton *candidate : question->buttons()) {
            if (candidate->text() == c.button)
                button = candidate;
        }
        ASSERT_TRUE(button);
        button->click();

        ASSERT_TRUE(QTest::qWaitFor([&] { return future.isFinished(); }, 10000));
        QString outcome;
        // A refusal comes out of result() as a ZaveloError and a success as a text; both end up in
        // one string to compare with the case.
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

// The question opens as the transcription starts, seconds after the recording was stopped,
// while the user goes on typing: the Return he types as it shows, meant as a new line, neither
// refuses nor stores an answer, and the recording is still transcribed once he allows it.
TEST_F(SpeechTranscriberSeamTest, AReturnTypedAsTheQuestionShowsAnswersNothing)
{
    const QString audio = root.filePath("voice.wav");
    ASSERT_TRUE(SpokenAudio::runTool("sox", {"-n", "-r", "16000", "-c", "1", audio, "synth", "1", "sine", "300"}));
    const std::shared_ptr<SpeechTranscriber> transcriber = SpeechSeams::registered().transcriber();
    ASSERT_TRUE(transcriber);
    auto future = transcriber->transcribeWithTimeline(audio);
    // Turns null if the box is deleted, so the check after the key press does not touch a dead
    // pointer.
    QPointer<QMessageBox> question;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (question = openQuestion()) != nullptr; }, 10000));

    // The clock has not been advanced since the question opened, so this key falls within its
    // quiet period.
    QTest::keyClick(question, Qt::Key_Return);
    QCoreApplication::processEvents();
    ASSERT_TRUE(question && question->isVisible()) << "the question is still open";
    EXPECT_EQ(question->clickedButton(), nullptr);
    // No value means that nothing was answered, which is different from a stored refusal.
    EXPECT_FALSE(TranscriptionConsent::remembered(QStringLiteral("127.0.0.1"), QStringLiteral("sk-test")).has_value())
        << "no answer stored";
    // The transcription must still be waiting here; a finished future would mean that the key had
    // decided something.
    EXPECT_FALSE(future.isFinished());

    for (QAbstractButton *button : question->buttons())
        if (button->text() == QStringLiteral("允许"))
            button->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return future.isFinished(); }, 10000));
    EXPECT_EQ(future.result().text, QStringLiteral("你好"));
}

// Escape and closing the question mean "not now": nothing is sent, and the next
// transcription asks again, until a button answers.
TEST_F(SpeechTranscriberSeamTest, AQuestionDismissedWithoutAnAnswerAsksAgain)
{
    const QString audio = root.filePath("voice.wav");
    ASSERT_TRUE(SpokenAudio::runTool("sox", {"-n", "-r", "16000", "-c", "1", audio, "synth", "1", "sine", "300"}));
    const struct {
        const char *name;
        std::function<void(QMessageBox *)> dismiss;
        // A running total again: closing and Escape leave it at 0, and allowing brings it to 1.
        qsizetype requests;
    } steps[] = {
        {"closed", [](QMessageBox *question) { question->close(); }, 0},
        {"Escape",
         [this](QMessageBox *question) {
             // Moves past the quiet period first, so that Escape is taken as a key meant for the
             // question.
             clock.advance(std::chrono::milliseconds(DSAlert::quietBeforeKeysMs));
             QTest::keyClick(question, Qt::Key_Escape);
         },
         0},
        {"allowed",
         [](QMessageBox *question) {
             for (QAbstractButton *button : question->buttons())
                 if (button->text() == QStringLiteral("允许"))
                     button->click();
         },
         1},
    };
    // Nothing is removed from the defaults between the steps: the question opening again is the
    // proof that a dismissal stored no answer.
    for (const auto &step : steps) {
        SCOPED_TRACE(step.name);
        const std::shared_ptr<SpeechTranscriber> transcriber = SpeechSeams::registered().transcriber();
        ASSERT_TRUE(transcriber);
        auto future = transcriber->transcribeWithTimeline(audio);
        QMessageBox *question = nullptr;
        ASSERT_TRUE(QTest::qWaitFor([&] { return (question = openQuestion()) != nullptr; }, 10000));
        step.dismiss(question);
        // A dismissed question must end its transcription too, instead of leaving the caller
        // waiting; only completion is checked, not the result.
        ASSERT_TRUE(QTest::qWaitFor([&] { return future.isFinished(); }, 10000));
        EXPECT_EQ(server.requests().size(), step.requests);
    }
}

} // namespace
