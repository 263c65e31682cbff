/*
 * Drives AudioPlayerViewModel with a hand-moved clock and a fake engine, so loads finish and polls
 * fire only when a test says so. A request to play, toggle or seek another file starts a load, and
 * the model switches to it at finishLoading. While playing, the model polls the playback, so a
 * position or an end set on the fake shows up in the model after the clock advances by
 * pollInterval. Failed loads arrive through onError and are collected in errors.
 */
#include "Editor/Media/AudioPlayerViewModel.h"
#include "support/FakeAudioPlaybackEngine.h"
#include "support/ManualScheduler.h"

#include <QStringList>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace {

const QString first = QStringLiteral("/day/A.m4a");
const QString second = QStringLiteral("/day/B.m4a");

class AudioPlayerViewModelTest : public ::testing::Test {
protected:
    AudioPlayerViewModelTest()
    {
        player.onError = [this](const QString &message) { errors.append(message); };
    }

    void playLoaded(const QString &path, const QString &name)
    {
        player.play(path, name);
        engine.finishLoading();
    }

    ManualScheduler clock;
    FakeAudioPlaybackEngine engine;
    // Declared after the clock and the engine because it is built from both and must be destroyed
    // before them.
    AudioPlayerViewModel player{clock.scheduler(), &engine};
    QStringList errors;
};

} // namespace

TEST(AudioPlayerViewModelFormatTest, RoundsToWholeSecondsAndShowsNothingForNonPositiveOrNonFiniteValues)
{
    // Rounding comes before the split into minutes, so 59.5 becomes 60 s and reads 1:00, not 0:60.
    // Minutes do not roll over into hours: 4530 s is 75 * 60 + 30, shown as 75:30.
    const struct {
        double seconds;
        const char *text;
    } cases[] = {
        {0, "0:00"},
        {59.4, "0:59"},
        {59.5, "1:00"},
        {61, "1:01"},
        {3600, "60:00"},
        {4530, "75:30"},
        {-1, "0:00"},
        {std::numeric_limits<double>::infinity(), "0:00"},
        {std::numeric_limits<double>::quiet_NaN(), "0:00"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(AudioPlayerViewModel::formatTime(c.seconds), QString::fromLatin1(c.text)) << c.seconds;
}

TEST_F(AudioPlayerViewModelTest, NothingChangesUntilTheFileHasLoadedAndAnIdleModelHoldsNoPlayback)
{
    player.play(first, QStringLiteral("A.m4a"));
    EXPECT_FALSE(player.activeFilename());
    EXPECT_FALSE(player.isPlaying());
    // Polling starts with playback, not with the request, so no timer waits during the load.
    EXPECT_EQ(clock.pendingCount(), 0);

    engine.finishLoading();
    EXPECT_EQ(player.activeFilename(), QStringLiteral("A.m4a"));
    EXPECT_TRUE(player.isPlaying());
    EXPECT_TRUE(engine.last()->playing);
    EXPECT_DOUBLE_EQ(player.duration(), 10.0);

    player.stop();
    // Stopping releases the playback rather than pausing it, and the duration goes back to 0 with
    // it.
    EXPECT_EQ(engine.aliveCount(), 0);
    EXPECT_FALSE(player.activeFilename());
    EXPECT_EQ(player.duration(), 0);
    EXPECT_EQ(clock.pendingCount(), 0);
}

TEST_F(AudioPlayerViewModelTest, ToggleOnAnotherFileReplacesTheFirstAndTogglingTheSameFilePausesAndResumes)
{
    playLoaded(first, QStringLiteral("A.m4a"));
    // The handle is kept so the test can still look at the first playback after the model has let
    // it go.
    const auto a = engine.last();
    a->position = 4;

    player.toggle(second, QStringLiteral("B.m4a"));
    EXPECT_TRUE(a->playing) << "the first plays on until the second has loaded";
    engine.finishLoading();
    EXPECT_FALSE(a->alive);
    EXPECT_EQ(player.activeFilename(), QStringLiteral("B.m4a"));
    EXPECT_EQ(player.currentTime(), 0);

    const auto b = engine.last();
    b->position = 3;
    // The model learns the new position only at this tick: 3 s of the fake's 10 s gives a progress
    // of 0.3.
    clock.advance(AudioPlayerViewModel::pollInterval);
    EXPECT_DOUBLE_EQ(player.progress(), 0.3);
    player.toggle(second, QStringLiteral("B.m4a"));
    EXPECT_FALSE(player.isPlaying());
    EXPECT_EQ(clock.pendingCount(), 0) << "no polling while paused";
    player.toggle(second, QStringLiteral("B.m4a"));
    EXPECT_TRUE(b->playing);
    // One start came from the load and one from the resume. The two opens are one for each file,
    // so resuming opened nothing.
    EXPECT_EQ(b->playCount, 2);
    EXPECT_EQ(engine.opened().size(), 2) << "the same playback is reused";
}

TEST_F(AudioPlayerViewModelTest, TheEndOfTheFileStopsPollingAndRewindsWhileTheFileStaysCurrent)
{
    playLoaded(first, QStringLiteral("A.m4a"));
    const auto a = engine.last();
    // This is how a playback looks once it has run out: at its full length and no longer playing.
    // The model has to notice this by itself at the next poll.
    a->position = 10;
    a->playing = false;
    clock.advance(AudioPlayerViewModel::pollInterval);
    EXPECT_FALSE(player.isPlaying());
    EXPECT_EQ(player.currentTime(), 0);
    EXPECT_EQ(player.progress(), 0);
    EXPECT_EQ(player.activeFilename(), QStringLiteral("A.m4a"));
    EXPECT_EQ(clock.pendingCount(), 0);
}

TEST_F(AudioPlayerViewModelTest, SeekClampsTheFractionAndMakesAFileThatIsNotCurrentPlayFromThere)
{
    // Fractions are clamped to 0..1 and then multiplied by the 10 s length: 1.5 gives 10, -0.2
    // gives 0 and 0.25 gives 2.5.
    for (const auto &[fraction, position] : {std::pair{1.5, 10.0}, std::pair{-0.2, 0.0}, std::pair{0.25, 2.5}}) {
        // With nothing current, each seek has to load the file before it can place the position.
        player.stop();
        player.seek(fraction, first, QStringLiteral("A.m4a"), true);
        engine.finishLoading();
        EXPECT_DOUBLE_EQ(engine.last()->position, position) << fraction;
        EXPECT_TRUE(player.isPlaying());
        EXPECT_EQ(player.activeFilename(), QStringLiteral("A.m4a"));
    }
}

TEST_F(AudioPlayerViewModelTest, AFailedOpenReportsOnceAndLeavesThePlayingFileAlone)
{
    playLoaded(first, QStringLiteral("A.m4a"));
    engine.last()->position = 2;
    // The tick carries position 2 into the model, so the last check can tell an untouched state
    // from a reset one.
    clock.advance(AudioPlayerViewModel::pollInterval);
    engine.failFile(second, QStringLiteral("文件不存在"));

    player.play(second, QStringLiteral("B.m4a"));
    engine.finishLoading();
    player.seek(0.5, second, QStringLiteral("B.m4a"), true);
    engine.finishLoading();

    // Each failed request adds exactly one message: the prefix tells a failed play from a failed
    // seek, and the engine's reason follows it.
    EXPECT_EQ(errors,
              (QStringList{QStringLiteral("音频播放失败：文件不存在"), QStringLiteral("音频跳转失败：文件不存在")}));
    EXPECT_EQ(player.activeFilename(), QStringLiteral("A.m4a"));
    EXPECT_TRUE(player.isPlaying());
    EXPECT_TRUE(engine.last()->playing);
    EXPECT_DOUBLE_EQ(player.currentTime(), 2);
}

TEST_F(AudioPlayerViewModelTest, OnlyTheLatestRequestTakesEffectAndStopDropsALoadUnderWay)
{
    player.play(first, QStringLiteral("A.m4a"));
    player.play(second, QStringLiteral("B.m4a"));
    engine.finishLoading();
    EXPECT_EQ(player.activeFilename(), QStringLiteral("B.m4a"));
    // The overtaken load of the first file must not leave a playback behind.
    EXPECT_EQ(engine.aliveCount(), 1);

    player.play(first, QStringLiteral("A.m4a"));
    // The stop comes while the load is still open, so finishing it later must neither start the
    // file nor keep its playback.
    player.stop();
    engine.finishLoading();
    EXPECT_FALSE(player.activeFilename());
    EXPECT_EQ(engine.aliveCount(), 0);
}
