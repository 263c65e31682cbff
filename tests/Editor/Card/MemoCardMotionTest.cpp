/*
 * Checks the card's animations frame by frame in a real, active window. Pointer events or model
 * actions start a motion, the ManualAnimationClock moves it by exact steps, and the tests read
 * progress, opacity and position from the card or from its DSTransitionOverlay. Overlays delete
 * themselves through the event loop, so a test has to call dropFinished after the last step before
 * it checks that they are gone. Most tests end by making sure that nothing is still animating.
 */
#include "DesignSystem/DSAnimation.h"
#include "DesignSystem/DSButton.h"
#include "DesignSystem/DSSpinner.h"
#include "DesignSystem/DSTransitionOverlay.h"
#include "Editor/Card/MemoCardBody.h"
#include "Editor/Card/MemoCardHeader.h"
#include "Editor/Card/MemoCardLabelButton.h"
#include "Editor/Card/MemoCardSearchBar.h"
#include "Editor/Card/MemoCardToolbar.h"
#include "Editor/Card/MemoCardView.h"
#include "LongMemoBody.h"
#include "FakeSpeechServices.h"
#include "support/ManualAnimationClock.h"
#include "support/ManualScheduler.h"
#include "support/PointerEvents.h"

#include <QCursor>
#include <QPointer>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

// One card in a shown window, its motion on a clock the test moves.
class MemoCardMotionTest : public ::testing::Test {
protected:
    // Shows a card and brings it to rest: the window is active, the pointer is reported as
    // outside, and one second on the clock finishes anything that started while showing. The tests
    // count on this zero state. The window owns the card, so callers must not delete it.
    MemoCardView *shownCard(const QString &body)
    {
        MemoCardInputs inputs;
        inputs.date = QDate(2026, 5, 26);
        inputs.memo.seqNumber = 1;
        inputs.memo.time = QStringLiteral("14:03");
        inputs.memo.body = body;
        inputs.callbacks.onUpdate = [this](const Memo &memo) { updates.append(memo); };
        inputs.callbacks.onDelete = [] {};
        inputs.callbacks.onImportAttachment = [](const QString &) {};
        inputs.ttsConfig = TTSConfig();
        auto *card = new MemoCardView(inputs, &window, timers.scheduler());
        layout->addWidget(card);
        window.resize(520, 900);
        // The pointer rests away from the card: earlier tests may have left it anywhere.
        QCursor::setPos(window.mapToGlobal(QPoint(2000, 2000)));
        window.show();
        window.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
        PointerEvents::leave(card);
        clock.advance(1s);
        return card;
    }

    // Runs only the pending deleteLater calls. Until then a finished overlay still exists, and a
    // QPointer to it is not null.
    static void dropFinished() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    const FakeSpeechServices speech; // read-aloud is offered only with a synthesiser
    ManualAnimationClock clock;
    ManualScheduler timers;
    QList<Memo> updates;
    // Declared after the clocks and the update list, so the window and its card are destroyed
    // while these still exist.
    QWidget window;
    QVBoxLayout *layout = new QVBoxLayout(&window);
};

TEST_F(MemoCardMotionTest, HoverLiftEasesInAndOut)
{
    MemoCardView *card = shownCard(QStringLiteral("正文"));
    PointerEvents::enter(card);
    // Entering starts the motion but does not move it; progress changes only when the clock does.
    EXPECT_DOUBLE_EQ(card->liftProgress(), 0.0);
    clock.advance(100ms);
    // The lift takes 200 ms, so 100 ms is the middle of the curve, at one half.
    EXPECT_NEAR(card->liftProgress(), 0.5, 1e-9);
    clock.advance(100ms);
    EXPECT_DOUBLE_EQ(card->liftProgress(), 1.0);
    PointerEvents::leave(card);
    clock.advance(100ms);
    EXPECT_NEAR(card->liftProgress(), 0.5, 1e-9);
    // Hidden mid-way, the card lands at once.
    window.hide();
    EXPECT_DOUBLE_EQ(card->liftProgress(), 0.0);
    EXPECT_FALSE(clock.isAnimating());
}

TEST_F(MemoCardMotionTest, ToolbarItemsComeInFromTheTrailingEdgeEachAfterItsDelay)
{
    MemoCardView *card = shownCard(QStringLiteral("正文"));
    PointerEvents::enter(card);
    MemoCardToolbar *toolbar = card->header()->toolbar();
    ASSERT_NE(toolbar, nullptr);
    QPointer<DSTransitionOverlay> motion = card->header()->toolbarMotion();
    // Held in a QPointer because the overlay deletes itself at the end of its motion.
    ASSERT_TRUE(motion);
    const QList<MemoCardToolbarItem> items = card->model().toolbarItems();
    // One overlay carries all the items, and a piece has the same index as its item, which the
    // checks by 0 and last depend on.
    ASSERT_EQ(motion->pieceCount(), items.size());
    const int last = int(items.size()) - 1;
    ASSERT_EQ(items[0].delayMs, 0);
    ASSERT_EQ(items[last].delayMs, 80);

    const qreal headerRight = card->header()->mapTo(card, QPoint(card->header()->width(), 0)).x();
    EXPECT_NEAR(motion->piecePosition(0).x(), headerRight, 0.5) << "the first item starts at the trailing edge";
    clock.advance(50ms);
    // The first item has no delay, so 50 ms of its 200 ms is a progress of 0.25.
    EXPECT_NEAR(motion->pieceOpacity(0), DS::Anims::hover().curve.valueForProgress(0.25), 1e-9);
    EXPECT_EQ(motion->pieceOpacity(last), 0.0) << "the menu waits 80 ms";
    clock.advance(80ms);
    // 130 ms have passed and the last item waited 80 of them, so it is now at the same quarter as
    // the first was after 50 ms.
    EXPECT_NEAR(motion->pieceOpacity(last), DS::Anims::hover().curve.valueForProgress(0.25), 1e-9);

    // Mid-way, the live button at its final place takes the click.
    DSButton *hide = toolbar->button(MemoCardAction::hide);
    ASSERT_NE(hide, nullptr);
    // Sent to the window and not to the button, so the click finds its target as a real one would
    // and would miss the button if the overlay took it.
    QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, hide->mapTo(&window, hide->rect().center()));
    ASSERT_EQ(updates.size(), 1);
    EXPECT_TRUE(updates.first().tags.contains(QStringLiteral("_hidden")));

    // 50 + 80 + 150 is 280 ms: the longest delay of 80 ms plus the 200 ms motion.
    clock.advance(150ms);
    dropFinished();
    EXPECT_TRUE(motion.isNull()) << "gone after the last delay and its 0.2 s";

    PointerEvents::leave(card);
    // The live toolbar is hidden at once on leaving, and a new overlay plays the way out from full
    // opacity.
    EXPECT_TRUE(toolbar->isHidden());
    QPointer<DSTransitionOverlay> leaving = card->header()->toolbarMotion();
    ASSERT_TRUE(leaving);
    EXPECT_EQ(leaving->pieceOpacity(last), 1.0);
    clock.advance(280ms);
    dropFinished();
    EXPECT_TRUE(leaving.isNull());
    EXPECT_FALSE(clock.isAnimating());
}

TEST_F(MemoCardMotionTest, TheExpandCapsuleDeepensItsTintAlongTheHoverAnimation)
{
    MemoCardView *card = shownCard(longMemoBody());
    MemoCardLabelButton *expand = card->body()->expandButton();
    ASSERT_NE(expand, nullptr);
    ASSERT_TRUE(expand->isVisible());
    const auto tint = [expand] { return expand->capsuleColor().alphaF(); };
    EXPECT_NEAR(tint(), 0.08, 0.004);
    PointerEvents::enter(expand);
    clock.advance(100ms);
    // The tint runs from 0.08 to 0.14, so the part added on the way is the curve's value times
    // 0.06.
    EXPECT_NEAR(tint(), 0.08 + 0.06 * DS::Anims::hover().curve.valueForProgress(0.5), 0.004);
    clock.advance(100ms);
    EXPECT_NEAR(tint(), 0.14, 0.004);
    PointerEvents::leave(expand);
    clock.advance(200ms);
    EXPECT_NEAR(tint(), 0.08, 0.004);
    EXPECT_FALSE(clock.isAnimating());
}

TEST_F(MemoCardMotionTest, SearchBarDropsInFromTheTopWithAFade)
{
    MemoCardView *card = shownCard(QStringLiteral("咖啡和茶"));
    PointerEvents::enter(card);
    // Lets the toolbar's entrance finish and its overlay go, so that it cannot be mistaken for the
    // search bar's.
    clock.advance(1s);
    dropFinished();
    card->model().trigger(MemoCardAction::memoSearch);
    MemoCardSearchBar *bar = card->searchBar();
    ASSERT_NE(bar, nullptr);
    ASSERT_TRUE(bar->isVisible());
    DSTransitionOverlay *drop = nullptr;
    // The bar moves as a single piece, which tells its overlay from one that carries several
    // toolbar items.
    for (DSTransitionOverlay *overlay : card->findChildren<DSTransitionOverlay *>(Qt::FindDirectChildrenOnly))
        if (overlay->pieceCount() == 1)
            drop = overlay;
    ASSERT_NE(drop, nullptr);
    EXPECT_EQ(drop->pieceOpacity(0), 0.0);
    clock.advance(100ms);
    EXPECT_NEAR(drop->pieceOpacity(0), 0.5, 1e-9);
    const QPointF place = QPointF(bar->mapTo(card, QPoint(0, 0)));
    // A smaller y is higher up: half way through, the bar is still above its final place.
    EXPECT_LT(drop->piecePosition(0).y(), place.y());
    clock.advance(100ms);
    dropFinished();
    EXPECT_TRUE(card->findChildren<DSTransitionOverlay *>().isEmpty());
}

TEST_F(MemoCardMotionTest, ExpandingAndCollapsingFadeTheCardAlongTheUnfoldingAnimation)
{
    MemoCardView *card = shownCard(longMemoBody());
    MemoCardLabelButton *expand = card->body()->expandButton();
    ASSERT_NE(expand, nullptr);
    // The same button serves both ways, so both steps run the same checks, and the body ends up
    // collapsed again.
    for (const char *step : {"expand", "collapse"}) {
        QTest::mouseClick(expand, Qt::LeftButton);
        const QList<DSTransitionOverlay *> fades = card->findChildren<DSTransitionOverlay *>();
        ASSERT_EQ(fades.size(), 1) << step;
        QPointer<DSTransitionOverlay> fade = fades.first();
        clock.advance(75ms);
        // The overlay starts opaque and clears to reveal the card below, hence one minus the
        // curve. 75 ms is half of the 150 ms the fade takes.
        EXPECT_NEAR(fade->pieceOpacity(0), 1 - DS::Anims::expand().curve.valueForProgress(0.5), 1e-9) << step;
        clock.advance(75ms);
        dropFinished();
        EXPECT_TRUE(fade.isNull()) << step;
    }
    EXPECT_FALSE(card->model().isBodyExpanded());
    EXPECT_FALSE(clock.isAnimating());
}

TEST_F(MemoCardMotionTest, ReadAloudShowsATurningSpinnerWhileItsAudioIsMade)
{
    MemoCardView *card = shownCard(QStringLiteral("读给我听"));
    // The hover brings up the toolbar that holds the read-aloud button.
    PointerEvents::enter(card);
    MemoCardToolbar *toolbar = card->header()->toolbar();
    DSButton *readAloud = toolbar->button(MemoCardAction::readAloud);
    ASSERT_NE(readAloud, nullptr);
    EXPECT_EQ(toolbar->readAloudSpinner(), nullptr);

    // The test sets the state itself, so no speech has to be made for the spinner to appear.
    card->model().setTTSSynthesizing(true);
    DSSpinner *spinner = toolbar->readAloudSpinner();
    ASSERT_NE(spinner, nullptr);
    EXPECT_EQ(spinner->parentWidget(), readAloud);
    EXPECT_TRUE(readAloud->symbol().isEmpty()) << "the spinner stands in for the speaker";
    EXPECT_FALSE(readAloud->isEnabled());
    clock.advance(1s);
    // After a whole second it still turns: the spinner has no end of its own and stops only when
    // the state is cleared.
    EXPECT_TRUE(spinner->isTurning());

    card->model().setTTSSynthesizing(false);
    EXPECT_EQ(toolbar->readAloudSpinner(), nullptr);
    EXPECT_EQ(readAloud->symbol(), QStringLiteral("speaker.wave.2"));
    PointerEvents::leave(card);
    clock.advance(1s);
    EXPECT_FALSE(clock.isAnimating());
    // The clock sees only motion that runs on it, so this also makes sure that no widget in the
    // window keeps a timer of its own.
    EXPECT_EQ(ManualAnimationClock::timersUnder(&window), 0);
}

} // namespace
