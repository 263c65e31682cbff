/*
 * Tests the model that speaks a sample text: it hands the text to a synthesis function, opens the
 * resulting file in a playback engine and reports the outcome as a line of text. Most tests use a
 * synthesis made of promises they complete themselves, and finishLoading() on the fake engine is a
 * second gate, so a run can be stopped at either stage. The last test sends a real request to a
 * loopback server and works through the panel's widgets.
 */
#include "Settings/VoiceTestModel.h"
#include "AI/SpeechSynthesisError.h"
#include "Settings/AiSettingsFixture.h"
#include "Settings/SettingsBlocks.h"
#include "Settings/VoicePanel.h"
#include "support/FakeAudioPlaybackEngine.h"
#include "support/LoopbackHttpServer.h"
#include "support/QtTestPrinters.h"
#include "support/TempRoot.h"

#include <QCoreApplication>
#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSlider>
#include <QTest>

namespace {

// The voice test over held syntheses whose files the test writes, and a fake player.
class VoiceTestModelTest : public AiSettingsFixture {
protected:
    // A test of the voice needs a key, so the fixture starts with one. Tests that set no sample
    // rely on the model's own starting text.
    VoiceTestModelTest() { stored.ttsConfig.apiKey = "tok"; }

    VoiceTestModel::Synthesis heldSynthesis()
    {
        return [this](const TTSConfig &, const QString &sample) {
            samples.append(sample);
            // The promise is started but left unfinished. Its position in `pending` is the index
            // that deliver() takes.
            auto promise = std::make_shared<QPromise<QString>>();
            promise->start();
            pending.append(promise);
            return promise->future();
        };
    }
    // Finishes synthesis `index` with a new file; its path.
    QString deliver(int index)
    {
        const QString path = root.filePath(QString("tts_%1.mp3").arg(index));
        // Written before the answer goes out, so the path names an existing file when the model
        // receives it.
        root.write(QString("tts_%1.mp3").arg(index), QByteArray("ID3"));
        answer(index, path);
        QCoreApplication::processEvents();
        return path;
    }
    std::unique_ptr<VoiceTestModel> makeModel()
    {
        return std::make_unique<VoiceTestModel>(*settings, heldSynthesis(), engine);
    }
    // The sample files in the temporary folder.
    QStringList samplesLeft() const
    {
        return QDir(root.path()).entryList({QStringLiteral("tts_*.mp3")}, QDir::Files, QDir::Name);
    }

    TempRoot root;
    FakeAudioPlaybackEngine engine;
    QStringList samples;
};

TEST_F(VoiceTestModelTest, TestNeedsAKeyAndASampleButNoAppId)
{
    auto model = makeModel();
    // The sample is judged after trimming, the key is not: " \n\t " is refused as a sample, while
    // " " passes as a key.
    const struct {
        const char *key;
        const char *sample;
        bool enabled;
    } cases[] = {{"", "hi", false}, {"tok", " \n\t ", false}, {"tok", " hi ", true}, {" ", "hi", true}};
    for (const auto &row : cases) {
        model->setApiKey(row.key);
        model->setSample(row.sample);
        EXPECT_EQ(model->canTest(), row.enabled) << row.key << "|" << row.sample;
    }
    EXPECT_EQ(stored.ttsConfig.appid, "");
}

TEST_F(VoiceTestModelTest, SpeedMovesInTenthsInsideItsRange)
{
    auto model = makeModel();
    // 1.26 is rounded to the nearest tenth, 1.3; 0.1 and 3.0 are brought to the limits 0.5 and
    // 2.0; 1.0 keeps its decimal when shown.
    const struct {
        double asked;
        double stored;
        const char *shown;
    } cases[] = {{1.26, 1.3, "1.3"}, {0.1, 0.5, "0.5"}, {3.0, 2.0, "2.0"}, {1.0, 1.0, "1.0"}};
    for (const auto &row : cases) {
        model->setSpeedRatio(row.asked);
        EXPECT_DOUBLE_EQ(stored.ttsConfig.speedRatio, row.stored);
        EXPECT_EQ(VoiceTestModel::speedText(stored.ttsConfig.speedRatio), row.shown);
    }
}

TEST_F(VoiceTestModelTest, ALaterSampleStopsTheFirstOnlyOnceItLoadedAndBothFilesStay)
{
    auto model = makeModel();
    model->setSample("  你好\n世界 ");
    model->testVoice();
    EXPECT_TRUE(model->isTesting());
    EXPECT_FALSE(model->canTest());
    deliver(0);
    engine.finishLoading();
    // Only the ends are trimmed; the line break inside the sample is sent along.
    EXPECT_EQ(samples, QStringList{"你好\n世界"});
    EXPECT_EQ(model->testResult(), QString("✓ 朗读成功"));
    EXPECT_TRUE(engine.last()->playing);

    model->testVoice();
    deliver(1);
    EXPECT_TRUE(engine.playbacks()[0]->playing) << "still playing while the second loads";
    engine.finishLoading();
    EXPECT_FALSE(engine.playbacks()[0]->alive);
    EXPECT_TRUE(engine.playbacks()[1]->playing);
    EXPECT_EQ(samplesLeft(), (QStringList{"tts_0.mp3", "tts_1.mp3"}));
}

// A failed synthesis writes nothing; a sample the player cannot open stays like any other.
TEST_F(VoiceTestModelTest, FailuresKeepTheEarlierSamplePlayingAndEveryWrittenSampleStays)
{
    auto model = makeModel();
    model->testVoice();
    deliver(0);
    engine.finishLoading();

    model->testVoice();
    fail(1, SpeechSynthesisError::synthesisFailed("busy"));
    QCoreApplication::processEvents();
    EXPECT_EQ(model->testResult(), QString("✗ 合成失败: busy"));

    model->testVoice();
    const QString broken = root.filePath("tts_2.mp3");
    // Marked before deliver(2), which hands the model the path to open.
    engine.failFile(broken, "无法打开音频");
    deliver(2);
    engine.finishLoading();
    EXPECT_EQ(model->testResult(), QString("✗ 无法打开音频"));
    EXPECT_TRUE(engine.playbacks()[0]->playing);
    EXPECT_EQ(samplesLeft(), (QStringList{"tts_0.mp3", "tts_2.mp3"}));
}

// Closing the sheet stops the sample playing; a test still running ends unplayed. Every
// sample written, before or after, stays.
TEST_F(VoiceTestModelTest, ClosingStopsPlaybackAndLeavesEverySampleEvenLateOnes)
{
    auto model = makeModel();
    model->testVoice();
    deliver(0);
    engine.finishLoading();
    model->testVoice();
    // This sample is opened but has not finished loading when the model is destroyed.
    deliver(1);
    model.reset();
    EXPECT_FALSE(engine.playbacks()[0]->alive);

    model = makeModel();
    model->testVoice();
    model.reset();
    // `pending` still holds the promise, so the answer comes in although its model is gone.
    deliver(2);
    EXPECT_EQ(engine.opened().size(), 2) << "a sample arriving after the close is not opened";
    EXPECT_EQ(samplesLeft(), (QStringList{"tts_0.mp3", "tts_1.mp3", "tts_2.mp3"}));
}

TEST_F(VoiceTestModelTest, LoopbackSampleIsSentTrimmedAndPlayed)
{
    LoopbackHttpServer server;
    server.answer(200, R"({"code":3000,"data":"SUQzBA=="})");
    VoiceTestModel model(
        *settings, VoiceTestModel::clientSynthesis({server.url(), SpeechAudioFolder(root.filePath("speech")), {}}),
        engine);
    VoicePanel panel(model);
    panel.sampleEditor()->setPlainText("  读一句  ");
    panel.testButton()->click();
    EXPECT_FALSE(panel.testButton()->isEnabled());
    // The request goes over a real socket, so the test waits up to ten seconds until the engine
    // has one file to load.
    ASSERT_TRUE(QTest::qWaitFor([&] { return engine.pendingCount() == 1; }, 10000));
    engine.finishLoading();
    EXPECT_EQ(panel.resultLine()->text(), "✓ 朗读成功");
    EXPECT_TRUE(engine.last()->playing);
    const QJsonObject body = QJsonDocument::fromJson(server.requests().at(0).body).object();
    EXPECT_EQ(body["request"].toObject()["text"].toString(), "读一句");

    // The slider counts in tenths, so position 13 is a speed of 1.3.
    panel.speedSlider()->setValue(13);
    EXPECT_DOUBLE_EQ(stored.ttsConfig.speedRatio, 1.3);
    EXPECT_EQ(panel.speedValue()->text(), "1.3");
}

} // namespace
