/*
 * Steps the composer view's animations by hand and checks the values on the way as well as the
 * ends. Tests start from a view at rest, change something through the composer, the fake recorder
 * or a widget event, then move the clock and compare the widget with what the curve gives at that
 * moment. Animation time stands still between two advances, so exact halfway values can be
 * expected. Layout and deferred deletion don't come with the clock alone: tests that depend on
 * them push them through themselves. Several tests end by asking that no animation is left
 * running.
 */
#include "ComposerViewFixture.h"
#include "DesignSystem/DSAnimation.h"
#include "DesignSystem/DSButton.h"
#include "DesignSystem/DSColors.h"
#include "DesignSystem/DSMotion.h"
#include "DesignSystem/DSToolbarButtonStyle.h"
#include "DesignSystem/DSTransitionOverlay.h"
#include "DesignSystem/DSUnfoldBox.h"
#include "Editor/DayFeed/ComposerOriginalTextRow.h"
#include "Editor/DayFeed/ComposerResizeDivider.h"
#include "Editor/DayFeed/ComposerSendButton.h"
#include "Editor/DayFeed/ComposerToolbar.h"
#include "Editor/DayFeed/RecordingControlBar.h"
#include "Editor/TextViews/QuickInputTextView.h"
#include "support/ManualAnimationClock.h"
#include "support/PointerEvents.h"

#include <QLabel>
#include <QMimeData>
#include <QPointer>
#include <QTest>

#include <cstdlib>
#include <functional>

using namespace std::chrono_literals;

namespace {

class ComposerMotionTest : public ComposerViewTest {
protected:
    // Leaves a second for whatever showing the view started, so that a later isAnimating() speaks
    // of the test's own changes.
    ComposerView &shownAndSettled()
    {
        shownView();
        clock.advance(1s);
        return *view;
    }

    // Hides the fixture's day clock of the same name: inside these tests `clock` moves animations,
    // while the composer goes on reading the day from the other one.
    ManualAnimationClock clock;
};

TEST_F(ComposerMotionTest, SendButtonPopsBetweenReadyAndNotReady)
{
    shownAndSettled();
    ComposerSendButton *send = view->toolbar()->sendButton();
    ASSERT_DOUBLE_EQ(send->readiness(), 0.0);
    EXPECT_DOUBLE_EQ(send->discDiameter(), 21 * 0.9);

    composer->setInputText(QStringLiteral("写点什么"));
    EXPECT_DOUBLE_EQ(send->readiness(), 0.0) << "the pop starts from where the button was";
    // The pop lasts 250 ms: 125 ms is progress 0.5, and the 50 ms after it bring progress to 0.7,
    // where the spring is past 1.
    clock.advance(125ms);
    EXPECT_NEAR(send->readiness(), DS::Anims::sendPop().curve.valueForProgress(0.5), 1e-9);
    clock.advance(50ms);
    EXPECT_GT(send->readiness(), 1.0) << "the spring passes its mark";
    // Clicked mid-pop, the button already sends.
    QTest::mouseClick(send, Qt::LeftButton);
    // Runs the send without moving the animation clock, so the pop back starts here and needs its
    // full 250 ms below.
    settleComposer();
    EXPECT_TRUE(composer->inputText().isEmpty());
    clock.advance(250ms);
    EXPECT_DOUBLE_EQ(send->readiness(), 0.0) << "emptied by the send, it pops back";
    EXPECT_FALSE(clock.isAnimating());
}

// With something to send, the button held back by a recording or its transcription used to
// keep its ready colours: a click did nothing and nothing said why. It is dimmed as the
// toolbar's disabled buttons are, for as long as it is held back.
TEST_F(ComposerMotionTest, SendButtonHeldBackWithSomethingToSendLooksDisabled)
{
    shownAndSettled();
    ComposerSendButton *send = view->toolbar()->sendButton();
    composer->setInputText(QStringLiteral("写点什么"));
    clock.advance(1s);
    // A point of the disc off the arrow, and one of the toolbar beside the disc.
    const auto pixel = [&](QPoint at) {
        // Grabs the window instead of the button, so that a dimmed disc is blended with the
        // toolbar behind it. `at` counts from the button's top left corner.
        return window.grab(QRect(send->mapTo(&window, QPoint(0, 0)), send->size())).toImage().pixelColor(at);
    };
    // Blending rounds each channel, so a difference of up to 3 passes: 200 matches 203 but not
    // 204.
    const auto near = [](const QColor &a, const QColor &b) {
        return std::abs(a.red() - b.red()) <= 3 && std::abs(a.green() - b.green()) <= 3
            && std::abs(a.blue() - b.blue()) <= 3;
    };
    const QPoint onDisc(17, 17);
    const QColor ready = pixel(onDisc);
    // Stops here if the point misses the disc or the pop is unfinished; the comparisons below
    // would mean nothing.
    ASSERT_TRUE(near(ready, DS::Colors::accent())) << ready.name().toStdString();
    const QColor beside = pixel(QPoint(0, 0));
    // A disc at disabledOpacity shows that share of its own colour and the toolbar's colour for
    // the rest, hence the mix of the two sampled pixels.
    const QColor dimmed = DSMotion::mix(beside, ready, DSToolbarButtonStyle::disabledOpacity);

    const struct {
        const char *what;
        std::function<void(bool)> hold;
    } holds[] = {
        {"a recording runs", [&](bool on) { recorder->setRecording(on); }},
        {"its transcription runs",
         [&](bool on) {
             // A plain field tells nobody that it changed, so the signal is sent by hand.
             recorder->transcribing = on;
             Q_EMIT recorder->stateChanged();
         }},
    };
    for (const auto &h : holds) {
        h.hold(true);
        clock.advance(1s);
        EXPECT_FALSE(send->isEnabled()) << h.what;
        EXPECT_TRUE(near(pixel(onDisc), dimmed)) << h.what << ": " << pixel(onDisc).name().toStdString();
        // Each hold is lifted before the next one starts, which proves that it alone disabled the
        // button and that the ready colour comes back.
        h.hold(false);
        clock.advance(1s);
        EXPECT_TRUE(send->isEnabled()) << h.what;
        EXPECT_TRUE(near(pixel(onDisc), ready)) << h.what << ": " << pixel(onDisc).name().toStdString();
    }
}

TEST_F(ComposerMotionTest, DividerEasesItsLookAndTheDraggedHeight)
{
    shownAndSettled();
    view->setBodyFontSize(14);
    ComposerResizeDivider *divider = view->divider();
    ASSERT_TRUE(divider->isVisible());

    PointerEvents::enter(divider);
    EXPECT_DOUBLE_EQ(divider->hoverProgress(), 0.0);
    clock.advance(100ms);
    EXPECT_NEAR(divider->hoverProgress(), 0.5, 1e-9);
    clock.advance(100ms);
    EXPECT_DOUBLE_EQ(divider->hoverProgress(), 1.0);

    // The drag of 100 has to stay inside the divider's limits, or the committed height would be
    // the limit and not `before + 100`.
    const int before = view->editor()->height();
    const QPoint middle = divider->rect().center();
    QTest::mousePress(divider, Qt::LeftButton, {}, middle);
    clock.advance(200ms);
    EXPECT_DOUBLE_EQ(divider->dragProgress(), 1.0);
    const QPoint down = middle + QPoint(0, 100);
    // A move changes no button, hence NoButton, but the left one is given as still held, as it is
    // during a drag.
    QMouseEvent move(QEvent::MouseMove, QPointF(down), QPointF(divider->mapTo(divider->window(), down)),
                     QPointF(divider->mapToGlobal(down)), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(divider, &move);
    QTest::mouseRelease(divider, Qt::LeftButton, {}, down);
    // The release stores the new height at once; only the editor's own height lags behind and
    // eases towards it.
    ASSERT_EQ(view->customInputHeight(), std::optional<double>(before + 100));

    // 0.18 s ease-out to the committed height, one layout step per frame.
    EXPECT_EQ(view->editor()->height(), before);
    clock.advance(90ms);
    // The clock doesn't run the event loop, so the layout request posted by the frame is delivered
    // here before the height is read.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    const qreal halfway = DS::Animation::easeOut(180ms).curve.valueForProgress(0.5);
    EXPECT_EQ(view->editor()->height(), qRound(before + 100 * halfway));
    clock.advance(90ms);
    EXPECT_EQ(view->editor()->height(), before + 100);
    // 90 + 90 + 20 ms make the 200 ms since the release that the drag look takes to go, 20 ms
    // longer than the height.
    clock.advance(20ms);
    EXPECT_DOUBLE_EQ(divider->dragProgress(), 0.0) << "the drag look goes in 0.2 s";
    EXPECT_FALSE(clock.isAnimating());
}

TEST_F(ComposerMotionTest, DropOutlineFadesInAndOut)
{
    shownAndSettled();
    // The drag events only point to the mime data, so it has to outlive them.
    QMimeData files;
    files.setUrls({QUrl::fromLocalFile(outsideFile(QStringLiteral("notes.txt")))});
    QDragEnterEvent enter(view->rect().center(), Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(view, &enter);
    ASSERT_TRUE(view->isDragTargeted());
    EXPECT_DOUBLE_EQ(view->dropOutlineOpacity(), 0.0);
    clock.advance(100ms);
    EXPECT_NEAR(view->dropOutlineOpacity(), 0.5, 1e-9);
    QDragLeaveEvent leave;
    QCoreApplication::sendEvent(view, &leave);
    clock.advance(100ms);
    // The way back starts at 0.5, not at 1: halfway through its 200 ms about 0.5 * 0.5 = 0.25 is
    // left.
    EXPECT_NEAR(view->dropOutlineOpacity(), DS::Anims::hover().curve.valueForProgress(0.5) * 0.5, 1e-2)
        << "turning back from where it was";
    clock.advance(200ms);
    EXPECT_DOUBLE_EQ(view->dropOutlineOpacity(), 0.0);
    EXPECT_FALSE(clock.isAnimating());
}

TEST_F(ComposerMotionTest, KeptTextUnfoldsAndFoldsWhileTheTextKeepsItsSize)
{
    shownAndSettled();
    composer->setInputText(QStringLiteral("原来的话\n第二行\n第三行"));
    composer->performAI(ComposerAIAction::organize);
    // Answers the latest request, so performAI() has to come first; settleComposer() then lets the
    // composer take the result.
    assistant.answer(QStringLiteral("整理后的笔记"));
    settleComposer();
    ComposerOriginalTextRow *row = view->originalTextRow();
    ASSERT_TRUE(row->isVisible());
    clock.advance(1s);
    DSUnfoldBox *box = row->keptTextBox();
    QLabel *text = row->keptText();
    EXPECT_TRUE(box->isHidden());

    row->toggleButton()->click();
    // Lays out without moving time, which shows the first frame: the text is already visible in a
    // box of height 0.
    ManualAnimationClock::layOut();
    EXPECT_TRUE(text->isVisible());
    EXPECT_EQ(box->height(), 0);
    clock.advanceLaidOut(75ms);
    // Read only now, because the wrapped height depends on the width the box got from the layout.
    const int full = text->heightForWidth(box->width());
    // Three lines are tall enough for the halfway height to differ clearly from both ends.
    ASSERT_GT(full, 40);
    EXPECT_EQ(box->height(), qRound(full * DS::Anims::expand().curve.valueForProgress(0.5)));
    EXPECT_EQ(text->geometry(), QRect(0, 0, box->width(), full)) << "the text sits where it stays, cut by the box";
    clock.advanceLaidOut(75ms);
    EXPECT_EQ(box->height(), full);
    EXPECT_FALSE(clock.isAnimating());

    // Clicked again mid-fold, it turns back from where it is.
    row->toggleButton()->click();
    // Half of the 150 ms fold. The next click must go on from this height instead of jumping to 0
    // or to the full height.
    clock.advanceLaidOut(75ms);
    const int folding = box->height();
    EXPECT_LT(folding, full);
    row->toggleButton()->click();
    ManualAnimationClock::layOut();
    EXPECT_EQ(box->height(), folding);
    clock.advance(150ms);
    row->toggleButton()->click();
    clock.advance(150ms);
    EXPECT_TRUE(box->isHidden());
    // Removing the text drops it at once, folded.
    row->toggleButton()->click();
    row->removeButton()->click();
    EXPECT_FALSE(row->isVisible());
    EXPECT_TRUE(box->isHidden());
    EXPECT_FALSE(clock.isAnimating());
    // The editor has the keys back after the clicks; its caret blinks on the platform's own timer.
    view->editor()->clearFocus();
    EXPECT_EQ(ManualAnimationClock::timersUnder(&window), 0);
}

TEST_F(ComposerMotionTest, RecordingBarFadesInAndOutOverTheComposer)
{
    shownAndSettled();
    RecordingControlBar *bar = view->recordingBar();
    ASSERT_NE(bar, nullptr);
    recorder->setRecording(true);
    ASSERT_TRUE(bar->isVisible());
    // A QPointer, since the overlay goes away on its own once its fade is over.
    QPointer<DSTransitionOverlay> fadeIn = bar->fade();
    ASSERT_TRUE(fadeIn);
    EXPECT_EQ(fadeIn->parentWidget(), bar->parentWidget()) << "over the composer's rows";
    EXPECT_EQ(fadeIn->pieceOpacity(0), 0.0);
    clock.advance(100ms);
    EXPECT_NEAR(fadeIn->pieceOpacity(0), 0.5, 1e-9);
    // The live buttons answer while the picture fades in.
    DSButton *pause = bar->pauseButton();
    // Sent to the window at the button's position, so the click has to find its way past the
    // overlay lying over the bar. Sent straight to the button it would prove nothing.
    QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, pause->mapTo(&window, pause->rect().center()));
    EXPECT_EQ(recorder->pauses, 1);

    recorder->setRecording(false);
    // The bar is hidden at once; what still fades is its picture on the overlay.
    EXPECT_TRUE(bar->isHidden());
    QPointer<DSTransitionOverlay> fadeOut = bar->fade();
    ASSERT_TRUE(fadeOut);
    EXPECT_EQ(fadeOut->pieceOpacity(0), 1.0);
    clock.advance(100ms);
    EXPECT_NEAR(fadeOut->pieceOpacity(0), 0.5, 1e-9);
    clock.advance(100ms);
    // The overlay is deleted through a posted event, which has to be delivered before the pointer
    // turns null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(fadeOut.isNull());
    EXPECT_FALSE(clock.isAnimating());
    // The editor has the keys back after the clicks; its caret blinks on the platform's own timer.
    view->editor()->clearFocus();
    EXPECT_EQ(ManualAnimationClock::timersUnder(&window), 0);
}

} // namespace
