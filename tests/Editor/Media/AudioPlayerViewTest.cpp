/*
 * Places two AudioPlayerView rows on one AudioPlayerViewModel and works them with real mouse, key
 * and wheel events. Input on a row goes through the shared model to the fake engine, and both rows
 * redraw from the model, which is why loading one row's file idles the other. What a row shows
 * apart from playback comes from setContent, which a test calls again to change it. The row's
 * callbacks write to calls, while loads and polls wait for finishLoading and the manual clock.
 */
#include "Editor/Media/AudioPlayerView.h"
#include "DesignSystem/DSButton.h"
#include "Editor/Media/AudioPlayerViewModel.h"
#include "Editor/Media/AudioTranscriptText.h"
#include "support/FakeAudioPlaybackEngine.h"
#include "support/ManualScheduler.h"

#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QSlider>
#include <QSpontaneKeyEvent>
#include <QTest>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <gtest/gtest.h>

namespace {

// Gives the least a row needs. Tests add a transcript, a size label or the running flag
// themselves, so a default row has none of them.
AudioPlayerView::Content contentOf(const QString &name)
{
    AudioPlayerView::Content content;
    content.filename = name;
    content.filePath = QStringLiteral("/day/") + name;
    content.displayName = QStringLiteral("录音");
    return content;
}

// The optional single segment repeats the text from 0 s for 1 s. Leaving it out gives a transcript
// that has text but no timing.
AudioTranscript transcriptWith(const QString &text, bool segments)
{
    AudioTranscript transcript;
    transcript.text = text;
    if (segments)
        transcript.segments = {AudioTranscriptSegment(text, 0, 1)};
    return transcript;
}

class AudioPlayerViewTest : public ::testing::Test {
protected:
    AudioPlayerViewTest()
    {
        auto *column = new QVBoxLayout(&window);
        column->addWidget(&rowA);
        column->addWidget(&rowB);
        actions.onRetranscribe = [this](const QString &name) { calls.append(QStringLiteral("transcribe ") + name); };
        actions.onRemove = [this](const QString &name) { calls.append(QStringLiteral("remove ") + name); };
        rowA.setContent(contentOf(QStringLiteral("A.m4a")), actions);
        rowB.setContent(contentOf(QStringLiteral("B.m4a")), actions);
        window.resize(560, 200);
        window.show();
    }

    ManualScheduler clock;
    FakeAudioPlaybackEngine engine;
    // Both rows hold a pointer to this model, so it is declared before them and outlives them.
    AudioPlayerViewModel player{clock.scheduler(), &engine};
    // The layout makes the rows children of this window. Declared later, they are destroyed first
    // and detach themselves; in the other order the window would try to delete members that were
    // never allocated on their own.
    QWidget window;
    AudioPlayerView rowA{&player};
    AudioPlayerView rowB{&player};
    AudioPlayerView::Actions actions;
    QStringList calls;
};

} // namespace

TEST_F(AudioPlayerViewTest, PlayingTheSecondRowIdlesTheFirst)
{
    QTest::mouseClick(rowA.playButton(), Qt::LeftButton);
    engine.finishLoading();
    engine.last()->position = 5;
    clock.advance(AudioPlayerViewModel::pollInterval);
    EXPECT_EQ(rowA.timeLabel()->text(), QStringLiteral("0:05 / 0:10"));
    EXPECT_EQ(rowA.playButton()->symbol(), QStringLiteral("pause.circle.fill"));
    // 5 s of 10 s is half way, and half way is 500 on the slider.
    EXPECT_EQ(rowA.slider()->value(), 500);

    QTest::mouseClick(rowB.playButton(), Qt::LeftButton);
    engine.finishLoading();
    // An idle row drops the total as well as the position, while the row just loaded already knows
    // its 10 s length.
    EXPECT_EQ(rowA.timeLabel()->text(), QStringLiteral("0:00 / 0:00"));
    EXPECT_EQ(rowA.playButton()->symbol(), QStringLiteral("play.circle.fill"));
    EXPECT_EQ(rowA.slider()->value(), 0);
    EXPECT_EQ(rowB.timeLabel()->text(), QStringLiteral("0:00 / 0:10"));
    EXPECT_EQ(rowB.playButton()->symbol(), QStringLiteral("pause.circle.fill"));
}

TEST_F(AudioPlayerViewTest, MovingTheSliderOfAnIdleRowPlaysItsFileFromThere)
{
    rowB.slider()->setFocus();
    // A page step changes the value without any drag, so the row must seek on keyboard moves too.
    // The row was idle, so the seek first loads its file.
    QTest::keyClick(rowB.slider(), Qt::Key_PageUp);
    engine.finishLoading();
    EXPECT_TRUE(rowB.isActive());
    EXPECT_TRUE(player.isPlaying());
    // Only the direction is checked, since the exact position depends on the slider's page step.
    EXPECT_GT(engine.last()->position, 0);
}

TEST_F(AudioPlayerViewTest, TheTranscriptDecidesCopyTooltipAndWhatShowsBelow)
{
    // The three results follow different rules: copying needs text that is not empty, the tooltip
    // changes as soon as there is a transcript at all, and the part below needs both text and
    // segments.
    const struct {
        const char *label;
        std::optional<AudioTranscript> transcript;
        bool copyEnabled;
        const char *tooltip;
        bool shownBelow;
    } cases[] = {
        {"none", std::nullopt, false, "生成转写文字", false},
        {"text without segments", transcriptWith(QStringLiteral("你好"), false), true, "重新转写", false},
        {"empty text", transcriptWith(QString(), true), false, "重新转写", false},
        {"full", transcriptWith(QStringLiteral("你好"), true), true, "重新转写", true},
    };
    for (const auto &c : cases) {
        AudioPlayerView::Content content = contentOf(QStringLiteral("A.m4a"));
        content.transcript = c.transcript;
        rowA.setContent(content, actions);
        EXPECT_EQ(rowA.copyButton()->isEnabled(), c.copyEnabled) << c.label;
        // The button pointer can be null, so the test has to stop here before the tooltip is read
        // through it.
        ASSERT_TRUE(rowA.transcribeButton()) << c.label;
        EXPECT_EQ(rowA.transcribeButton()->toolTip(), QString::fromUtf8(c.tooltip)) << c.label;
        EXPECT_EQ(rowA.transcriptText() != nullptr, c.shownBelow) << c.label;
    }
}

TEST_F(AudioPlayerViewTest, TranscriptionIsOfferedOnlyWithItsActionAndNotWhileRunning)
{
    AudioPlayerView::Content content = contentOf(QStringLiteral("A.m4a"));
    // While a transcription runs the button still exists but is hidden and disabled. Without the
    // callback, further down, it is not there at all and the accessor gives null.
    content.isTranscribing = true;
    rowA.setContent(content, actions);
    EXPECT_FALSE(rowA.transcribeButton()->isVisible());
    EXPECT_FALSE(rowA.transcribeButton()->isEnabled());

    AudioPlayerView::Actions without = actions;
    without.onRetranscribe = nullptr;
    rowA.setContent(contentOf(QStringLiteral("A.m4a")), without);
    EXPECT_EQ(rowA.transcribeButton(), nullptr);

    QTest::mouseClick(rowA.removeButton(), Qt::LeftButton);
    // Removing works without the transcribe callback, and a single entry shows that nothing else
    // was called.
    EXPECT_EQ(calls, QStringList{QStringLiteral("remove A.m4a")});
}

TEST_F(AudioPlayerViewTest, TheNameCarriesTheSizeOnlyWhenKnownAndTheMenuRevealsInTheFileManager)
{
    AudioPlayerView::Content content = contentOf(QStringLiteral("A.m4a"));
    rowA.setContent(content, actions);
    EXPECT_EQ(rowA.nameLabel()->text(), QStringLiteral("录音"));
    content.fileSizeLabel = QStringLiteral("12 KB");
    rowA.setContent(content, actions);
    EXPECT_EQ(rowA.nameLabel()->text(), QStringLiteral("录音 · 12 KB"));

    QStringList titles;
    // The caller owns the menu that was built, so it is released here.
    std::unique_ptr<QMenu> menu(rowA.buildContextMenu());
    for (QAction *action : menu->actions())
        titles.append(action->isSeparator() ? QStringLiteral("-") : action->text());
    EXPECT_EQ(titles,
              (QStringList{QStringLiteral("下载音频"), QStringLiteral("在文件管理器中显示"), QStringLiteral("-"),
                           QStringLiteral("删除")}));
}

// The wheel passing over a row scrolls what holds it; only a slider the user picked seeks.
TEST_F(AudioPlayerViewTest, TheSliderTakesTheWheelOnlyWhileFocused)
{
    int wheelsReachingTheWindow = 0;
    // Counts the wheel events that arrive at the window. Returning false lets each one go on as if
    // the filter were not there.
    struct WheelCounter : QObject {
        int *count;
        explicit WheelCounter(int *counter) : count(counter) {}
        bool eventFilter(QObject *, QEvent *event) override
        {
            if (event->type() == QEvent::Wheel)
                ++*count;
            return false;
        }
    } counter(&wheelsReachingTheWindow);
    window.installEventFilter(&counter);
    QSlider *slider = rowA.slider();
    const auto wheel = [slider] {
        const QPointF at = slider->rect().center();
        // An angle of 120 is one notch of an ordinary mouse wheel.
        QWheelEvent event(at, slider->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        // As the window system delivers it: only such a wheel goes on to the parents.
        QSpontaneKeyEvent::setSpontaneous(&event);
        // The event is passed to notify directly because sendEvent would clear the spontaneous
        // flag set just above.
        qApp->notify(slider, &event);
    };

    // Without focus the slider leaves the wheel alone: its value stays 0, no playback starts and
    // the event travels up to the window.
    wheel();
    EXPECT_EQ(slider->value(), 0);
    EXPECT_EQ(engine.aliveCount(), 0);
    EXPECT_EQ(wheelsReachingTheWindow, 1);

    // A widget has focus only inside the active window, so the window is activated before the
    // slider asks for it.
    QApplication::setActiveWindow(&window);
    slider->setFocus();
    ASSERT_TRUE(slider->hasFocus());
    wheel();
    EXPECT_NE(slider->value(), 0);
    // Still 1: the focused slider used up the second wheel, so it did not reach the window.
    EXPECT_EQ(wheelsReachingTheWindow, 1);
}
