/*
 * Checks what the recording bar and the toolbar label show as a recording starts, runs, pauses, is
 * transcribed or is cancelled, and how much room the bar takes. Clicks on the controls or calls to
 * the controller change its state, the fake recorder and transcriptions answer when the test says
 * so, and tick() moves the counted seconds. The tests then read the widgets back, calling settle()
 * first where visibility or geometry matters. The last test swaps in a scripted controller to
 * reach a state without a status text.
 */
#include "DesignSystem/DS.h"
#include "DesignSystem/DSButton.h"
#include "DesignSystem/DSSpinner.h"
#include "Editor/DayFeed/RecordingControlBar.h"
#include "Editor/DayFeed/RecordingToolbarLabel.h"
#include "VoiceRecordingControllerFixture.h"

#include <QDir>
#include <QLabel>
#include <QPainter>
#include <QTest>
#include <QVBoxLayout>

namespace {

// The composer's two recording controls over the real controller, in a column between two
// fixed rows as the composer lays them out.
class RecordingControlsViewTest : public VoiceRecordingControllerFixture {
protected:
    QWidget window;
    QWidget *above = nullptr;
    QWidget *below = nullptr;
    RecordingControlBar *bar = nullptr;
    RecordingToolbarLabel *label = nullptr;

    void SetUp() override
    {
        VoiceRecordingControllerFixture::SetUp();
        auto *column = new QVBoxLayout(&window);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(6);
        above = new QWidget(&window);
        above->setFixedHeight(40);
        bar = new RecordingControlBar(controller.get(), &window);
        below = new QWidget(&window);
        below->setFixedHeight(30);
        // The label sits inside the lower row, so it shares that row's position and never adds
        // height to the column.
        label = new RecordingToolbarLabel(controller.get(), below);
        column->addWidget(above);
        column->addWidget(bar);
        column->addWidget(below);
        column->addStretch(1);
        window.resize(520, 200);
        window.show();
        QCoreApplication::processEvents();
    }

    void TearDown() override
    {
        // The controls watch the controller: they go first.
        delete bar;
        // Deleting a child widget also takes it out of its parent, so the window does not delete
        // it a second time.
        delete label;
    }

    void settle()
    {
        // Showing or hiding the bar only marks the layout as outdated; activating it here makes
        // the positions read afterwards current.
        window.layout()->activate();
        QCoreApplication::processEvents();
    }

    void click(QAbstractButton *button) { QTest::mouseClick(button, Qt::LeftButton); }
};

TEST_F(RecordingControlsViewTest, TheIdleBarTakesNoSpaceAndTheLabelShowsTheMicrophone)
{
    settle();
    EXPECT_FALSE(bar->isVisible());
    // QRect's bottom() is y + height - 1, hence the + 1: the upper row ends at 39, so the lower
    // one starts at 39 + 1 + 6 = 46.
    EXPECT_EQ(below->y(), above->geometry().bottom() + 1 + 6) << "one spacing, none for the bar";
    EXPECT_EQ(label->symbol(), "mic");
    EXPECT_EQ(label->text(), "");
    EXPECT_FALSE(label->spinner()->isVisible());

    controller->openRecordingPopover();
    settle();
    EXPECT_TRUE(bar->isVisible());
    // A visible bar adds its height and a second spacing of 6, which is what makes this strictly
    // greater.
    EXPECT_GT(below->y(), above->geometry().bottom() + 1 + 6 + bar->height());
}

TEST_F(RecordingControlsViewTest, RunningPausedAndProcessingLooks)
{
    // What the bar and the label are expected to show in one state; values that do not differ
    // between states are checked directly in the loop.
    struct Look {
        QColor accent;
        qreal dotOpacity;
        QString status;
        bool timeShown;
        bool buttonsShown;
        QString pauseSymbol;
        QString pauseTip;
        QString finishTip;
        QString labelSymbol;
    };
    controller->openRecordingPopover();
    // 75 seconds read as 1:15. No tick comes between the rows, so both states show the same time.
    tick(75);
    // The rows must stay in the order the pause button produces, since the loop reaches the second
    // state by clicking in the first.
    const std::vector<std::pair<const char *, Look>> states = {
        {"running", {DS::Colors::error(), 1.0, "正在录音", true, true, "pause.fill", "暂停", "录完了", "record.circle.fill"}},
        {"paused",
         {DS::Colors::warning(), 0.5, "已暂停", true, true, "play.fill", "继续", "结束并转文字", "pause.circle.fill"}},
    };
    // Each state's pause button leads to the next.
    for (const auto &[name, look] : states) {
        SCOPED_TRACE(name);
        settle();
        EXPECT_EQ(bar->accentColor(), look.accent);
        EXPECT_EQ(bar->dotOpacity(), look.dotOpacity);
        EXPECT_EQ(bar->statusText(), look.status);
        EXPECT_EQ(bar->showsElapsedTime(), look.timeShown);
        EXPECT_EQ(bar->elapsedText(), "1:15");
        EXPECT_EQ(bar->pauseButton()->isVisible(), look.buttonsShown);
        EXPECT_EQ(bar->pauseButton()->symbol(), look.pauseSymbol);
        EXPECT_EQ(bar->pauseButton()->toolTip(), look.pauseTip);
        EXPECT_EQ(bar->finishButton()->symbol(), "checkmark");
        EXPECT_EQ(bar->finishButton()->toolTip(), look.finishTip);
        EXPECT_EQ(bar->cancelButton()->symbol(), "xmark");
        EXPECT_EQ(bar->cancelButton()->toolTip(), "取消");
        EXPECT_EQ(bar->finishButton()->currentAppearance().foreground, DS::Colors::success());
        EXPECT_EQ(bar->cancelButton()->currentAppearance().foreground, DS::Colors::error());
        EXPECT_EQ(bar->pauseButton()->size(), QSize(24, 22));
        EXPECT_FALSE(bar->spinner()->isVisible());
        EXPECT_EQ(label->symbol(), look.labelSymbol);
        EXPECT_EQ(label->text(), "1:15");
        EXPECT_EQ(label->labelColor(), look.accent);
        click(bar->pauseButton());
    }
}

// The microphone can take seconds to give its first sound: the bar shows at the press,
// saying so, whole, and the time stands until that sound.
TEST_F(RecordingControlsViewTest, ThePressShowsTheBarSayingTheMicrophoneStartsUntilItsFirstSound)
{
    // Set before the click, because the fake reads and clears this flag inside startRecording().
    recorder->holdNextStart = true;
    click(label);
    settle();
    EXPECT_TRUE(bar->isVisible());
    EXPECT_EQ(bar->statusText(), QStringLiteral("正在启动麦克风…"));
    EXPECT_EQ(bar->accentColor(), DS::Colors::error());
    EXPECT_EQ(bar->dotOpacity(), 0.5);
    EXPECT_EQ(bar->elapsedText(), "0:00");
    EXPECT_TRUE(bar->cancelButton()->isVisible());
    EXPECT_EQ(label->symbol(), "record.circle.fill");
    EXPECT_EQ(label->text(), "0:00");
    QLabel *status = nullptr;
    // The status label is found by its text, so this search has to come after the status has been
    // checked.
    for (QLabel *child : bar->findChildren<QLabel *>())
        if (child->text() == bar->statusText())
            status = child;
    ASSERT_NE(status, nullptr);
    // A label at least as wide as its text's advance has room to draw it without cutting it off.
    EXPECT_GE(status->width(), status->fontMetrics().horizontalAdvance(status->text())) << "the text is whole";
    EXPECT_LT(status->geometry().right(), bar->pauseButton()->parentWidget()->x()) << "clear of the buttons";

    tick(3);
    EXPECT_EQ(bar->elapsedText(), "0:00") << "nothing is recorded yet";
    recorder->releaseStart();
    QCoreApplication::processEvents();
    EXPECT_EQ(bar->statusText(), QStringLiteral("正在录音"));
    EXPECT_EQ(bar->dotOpacity(), 1.0);
    // Counting begins at the first sound: the 3 seconds ticked while the start was held are left
    // out, so this reads 0:02 and not 0:05.
    tick(2);
    EXPECT_EQ(bar->elapsedText(), "0:02");
    EXPECT_EQ(label->text(), "0:02");
}

TEST_F(RecordingControlsViewTest, TheCheckmarkPausesThenStopsIntoTheSpinner)
{
    controller->openRecordingPopover();
    // While recording, the checkmark only pauses; its tooltip then announces that the next click
    // ends the recording.
    click(bar->finishButton());
    EXPECT_EQ(bar->finishButton()->toolTip(), "结束并转文字");
    EXPECT_EQ(bar->statusText(), "已暂停");

    click(bar->finishButton());
    settle();
    EXPECT_TRUE(bar->isVisible());
    EXPECT_TRUE(bar->spinner()->isVisible());
    EXPECT_FALSE(bar->pauseButton()->isVisible());
    EXPECT_FALSE(bar->finishButton()->isVisible());
    EXPECT_FALSE(bar->showsElapsedTime());
    EXPECT_EQ(bar->accentColor(), DS::Colors::accent());
    EXPECT_EQ(bar->dotOpacity(), 0.5);
    // No progress has been reported yet, so the status has no piece count; the first report below
    // turns it into 1/3.
    EXPECT_EQ(bar->statusText(), "正在转文字...") << "saved at once, and being transcribed";
    EXPECT_TRUE(label->spinner()->isVisible());
    EXPECT_EQ(label->symbol(), "");

    transcriptions.last().progress(TranscriptionProgress{1, 3, 55, 110});
    EXPECT_EQ(bar->statusText(), "正在转文字 1/3");
    // Finishes the run the second click started; settle() then lets the controls return to their
    // idle look.
    transcriptions.succeed("hello");
    settle();
    EXPECT_FALSE(bar->isVisible());
    EXPECT_EQ(label->symbol(), "mic");
    EXPECT_FALSE(label->spinner()->isVisible());
}

TEST_F(RecordingControlsViewTest, CancellingWhilePausedHidesTheBarAndRestoresTheMicrophone)
{
    controller->openRecordingPopover();
    click(bar->pauseButton());
    ASSERT_TRUE(controller->isRecordingPaused());
    click(bar->cancelButton());
    settle();
    EXPECT_FALSE(bar->isVisible());
    EXPECT_EQ(label->symbol(), "mic");
    EXPECT_EQ(label->text(), "");
    // The same 46 as in the idle layout: a cancelled recording leaves no gap behind.
    EXPECT_EQ(below->y(), above->geometry().bottom() + 1 + 6);
}

TEST_F(RecordingControlsViewTest, TheElapsedTimeIsMinutesAndSeconds)
{
    controller->openRecordingPopover();
    const std::vector<std::pair<int, QString>> cases = {{9, "0:09"}, {600, "10:00"}, {3599, "59:59"}, {3600, "60:00"}};
    int counted = 0;
    for (const auto &[seconds, text] : cases) {
        // tick() adds to the time already counted, so each case passes only the difference: 9,
        // 591, 2999 and 1. Minutes do not roll over into hours, so 3600 reads 60:00.
        tick(seconds - counted);
        counted = seconds;
        EXPECT_EQ(bar->elapsedText(), text);
        EXPECT_EQ(label->text(), text);
    }
}

// A controller whose published state the test sets directly, for states the real one
// passes through too briefly to see.
class RecordingControlsScriptedController : public RecordingController {
public:
    // Changing this notifies nobody; the test has to emit stateChanged itself.
    bool transcribing = false;
    bool isRecording() const override { return false; }
    bool isStartingRecording() const override { return false; }
    bool isRecordingPaused() const override { return false; }
    bool isTranscribing() const override { return transcribing; }
    // Transcribing without a status is the case the test below needs, where the bar must supply
    // its own text.
    std::optional<QString> transcriptionStatus() const override { return std::nullopt; }
    int recordingSeconds() const override { return 0; }
    std::optional<QString> activeDraftRecordingPath() const override { return std::nullopt; }
    void setActiveDraftRecordingPath(const std::optional<QString> &) override {}
    void openRecordingPopover() override {}
    void stopRecordingAndTranscribe() override {}
    void cancelRecording() override {}
    void pauseRecording() override {}
    void resumeRecording() override {}
    void finishRecordingRequest() override {}
    void abandonRecordings() override {}
    QFuture<LeftRecording> recoverRecording(const QString &) override { return QtFuture::makeReadyFuture(LeftRecording()); }
};

TEST(RecordingControlBarTest, ProcessingWithoutAStatusReadsProcessingTheRecording)
{
    // Declared before the bar, which watches it and so has to be destroyed first.
    RecordingControlsScriptedController controller;
    RecordingControlBar bar(&controller);
    controller.transcribing = true;
    // The bar was built while nothing was being transcribed, so the text can only come from its
    // answer to this signal.
    Q_EMIT controller.stateChanged();
    // The escape is the single ellipsis character, unlike the three dots of the transcribing
    // status above.
    EXPECT_EQ(bar.statusText(), QStringLiteral("正在处理录音\u2026"));
}

} // namespace
