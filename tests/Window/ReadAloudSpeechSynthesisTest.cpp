/*
 * Runs a card's read-aloud from start to result against a loopback server that gives a prepared
 * answer. The fixture wires the model, player and reader together and collects what the callbacks
 * report in two lists, saved memos and errors. A test sets the server's answer first, then calls
 * readAloud(), then checks those lists and both temporary folders.
 */
#include "Core/Storage/AttachmentManager.h"
#include "Core/Storage/DiskPaths.h"
#include "Editor/Card/MemoCardModel.h"
#include "Editor/Card/MemoCardReadAloud.h"
#include "Editor/Card/SpeechSeams.h"
#include "Editor/Media/AudioPlayerViewModel.h"
#include "Window/SpeechSynthesizerSeam.h"
#include "support/FakeAudioPlaybackEngine.h"
#include "support/LoopbackHttpServer.h"
#include "support/ManualScheduler.h"
#include "support/StorageTestKit.h"
#include "support/TempRoot.h"

#include <QDir>
#include <QFile>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// A memo card reading its memo aloud through the registered synthesiser, which talks to a
// loopback speech service; the synthesised audio goes below a temporary folder of the test.
class ReadAloudSpeechSynthesisTest : public ::testing::Test {
protected:
    // The old TMPDIR is read in the initialiser list, before the body overwrites it, so the
    // destructor can put it back.
    ReadAloudSpeechSynthesisTest() : m_savedTemporaryFolder(qgetenv("TMPDIR"))
    {
        qputenv("TMPDIR", QFile::encodeName(temporary.path()));
        SpeechSynthesizerSeam::install(server.url());

        TTSConfig config;
        config.apiKey = QStringLiteral("token");
        inputs.ttsConfig = config;
        inputs.date = day;
        inputs.attachmentManager = &attachments;
        inputs.memo = StorageTestKit::memo(1, QStringLiteral("今天读一读。"));
        inputs.callbacks.onError = [this](const QString &message) { errors.append(message); };
        // An already finished future lets the save count as done at once, with the memo kept for
        // the checks.
        inputs.callbacks.onSave = [this](const Memo &memo, const Memo &) {
            saved.append(memo);
            return QtFuture::makeReadyFuture();
        };
        model.setInputs(inputs);
    }
    ~ReadAloudSpeechSynthesisTest() override
    {
        // The registration outlives the fixture unless it is cleared, and it was made with the
        // address of this fixture's server.
        SpeechSeams::registerSpeechSynthesizer(nullptr);
        qputenv("TMPDIR", m_savedTemporaryFolder);
    }

    void readAloud()
    {
        reader.start();
        // Waiting runs the event loop, and the wait ends on success and failure alike, so the
        // tests tell them apart by errors and saved.
        ASSERT_TRUE(QTest::qWaitFor([this] { return !model.isTTSSynthesizing(); }, 10000));
    }

    const QDate day{2026, 5, 26};
    TempRoot root;
    TempRoot temporary;
    LoopbackHttpServer server;
    AttachmentManager attachments{DiskPaths(root.path())};
    ManualScheduler clock;
    FakeAudioPlaybackEngine engine;
    // Declaration order matters from here: the model and player use the clock and engine above,
    // and the reader refers to both, so it is built last and destroyed first.
    MemoCardModel model{clock.scheduler()};
    AudioPlayerViewModel player{clock.scheduler(), &engine};
    MemoCardReadAloud reader{model, player};
    MemoCardInputs inputs;
    QList<Memo> saved;
    QStringList errors;

private:
    QByteArray m_savedTemporaryFolder;
};

TEST_F(ReadAloudSpeechSynthesisTest, TheServicesAudioBecomesTheMemosRecording)
{
    server.answer(200, R"({"code":3000,"message":"Success","data":"SUQzBGF1ZGlv"})");
    readAloud();

    ASSERT_TRUE(errors.isEmpty()) << errors.join(' ').toStdString();
    ASSERT_EQ(server.requests().size(), 1);
    EXPECT_TRUE(server.requests().first().body.contains("今天读一读。"));
    ASSERT_EQ(saved.size(), 1);
    // With no attachment, value(0) gives an empty name, and the checks below fail instead of an
    // index running out of range.
    const QString stored = saved.first().attachments().value(0);
    EXPECT_EQ(saved.first().attachmentDescriptions().value(stored), QStringLiteral("小何：朗读笔记"));
    // The literal is split because a hex escape takes every hex digit after it: "\x04audio" would
    // read \x04a, the letter J, followed by "udio".
    EXPECT_EQ(root.read(QStringLiteral("2026-05-26/") + stored), QByteArray("ID3\x04" "audio"));
    EXPECT_EQ(temporary.files(), QStringList()) << "the synthesised file was moved into the day";
}

TEST_F(ReadAloudSpeechSynthesisTest, TheServicesRefusalIsShownWithItsExplanation)
{
    server.answer(403, R"({"code":3001,"message":"resource not granted"})");
    readAloud();

    // One message carries the HTTP status, the explanation and the service's own text; the fixture
    // sets only the key, so the resource and voice named here are defaults.
    EXPECT_EQ(errors, QStringList{QStringLiteral(
                          "语音合成失败：合成失败: HTTP 403: 当前音色或 TTS 资源未授权。ResourceId: seed-tts-2.0，"
                          "Voice: zh_female_xiaohe_uranus_bigtts。请换回已开通音色，或在豆包控制台开通对应音色资源。"
                          "原始错误：resource not granted")});
    EXPECT_TRUE(saved.isEmpty());
    EXPECT_EQ(temporary.files(), QStringList());
}

} // namespace
