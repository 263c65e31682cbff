/*
 * Checks the toast shown after a copy, first its timing alone, then the view that follows it, then
 * both inside a real card. Time comes from a manual scheduler, so hiding happens when a test
 * advances the clock and no test has to sleep. Each new copy restarts the one second delay instead
 * of adding another hide.
 */
#include "Editor/Card/CopiedToast.h"
#include "Editor/Card/CopiedToastView.h"
#include "Editor/Card/MemoCardView.h"
#include "support/RecordingClipboardWriter.h"
#include "support/ManualScheduler.h"

#include <QSignalSpy>
#include <QWidget>
#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

TEST(CopiedToast, HidesOneSecondAfterTheLastOfThreeCopies)
{
    ManualScheduler clock;
    CopiedToast toast(clock.scheduler());
    QSignalSpy changes(&toast, &CopiedToast::visibleChanged);
    toast.show();
    clock.advance(200ms);
    toast.show();
    clock.advance(250ms);
    toast.show();
    EXPECT_TRUE(toast.isVisible());
    // Showing an already visible toast emits nothing; the second change arrives with the hide.
    EXPECT_EQ(changes.count(), 1) << "shown once for the whole run";
    EXPECT_EQ(clock.pendingCount(), 1) << "at most one hide pending";

    // The copies fall at 0, 200 and 450 ms, so the hide is due at 1450 ms. This step ends at 1449
    // ms, the next one at 1450 ms.
    clock.advance(999ms);
    EXPECT_TRUE(toast.isVisible());
    clock.advance(1ms);
    EXPECT_FALSE(toast.isVisible());
    EXPECT_EQ(changes.count(), 2);
}

TEST(CopiedToast, TheViewFollowsTheToastAtTheTopCentreOfTheCardAndTakesNoClicks)
{
    ManualScheduler clock;
    CopiedToast toast(clock.scheduler());
    QWidget card;
    card.resize(400, 200);
    auto *view = new CopiedToastView(&toast, &card);
    // A child widget reports itself visible only when its parent is shown, so the card has to be
    // shown before the checks on the view.
    card.show();
    EXPECT_FALSE(view->isVisible()) << "nothing shown before a copy";
    EXPECT_TRUE(view->testAttribute(Qt::WA_TransparentForMouseEvents));

    toast.show();
    EXPECT_TRUE(view->isVisible());
    EXPECT_NEAR(view->geometry().center().x(), card.rect().center().x(), 1);
    EXPECT_LE(view->geometry().top(), CopiedToastView::topSpacing);
    card.resize(600, 200);
    EXPECT_NEAR(view->geometry().center().x(), card.rect().center().x(), 1) << "follows the card's width";
}

TEST(CopiedToast, ACardsCopiesShowItAndItHidesOneSecondAfterTheLastOfThree)
{
    ManualScheduler clock;
    ScopedClipboardWriter clipboard;
    MemoCardInputs in;
    in.date = QDate(2026, 5, 26);
    in.memo.seqNumber = 1;
    in.memo.body = QStringLiteral("要复制的正文");
    QWidget window;
    auto *card = new MemoCardView(in, &window, clock.scheduler());
    window.resize(480, 240);
    window.show();

    for (int copy = 0; copy < 3; ++copy) {
        card->model().trigger(MemoCardAction::copyBody);
        // The copies fall at 0, 200 and 400 ms and the loop leaves the clock at 600 ms. The hide
        // is due at 1400 ms, hence 799 ms and then 1 ms below.
        clock.advance(200ms);
    }
    EXPECT_EQ(clipboard.entries.size(), 3u);
    ASSERT_NE(card->toast(), nullptr);
    const auto views = card->findChildren<CopiedToastView *>();
    ASSERT_EQ(views.size(), 1) << "one toast for the whole run";
    EXPECT_TRUE(card->toast()->isVisible());
    EXPECT_TRUE(views[0]->isVisible());
    clock.advance(799ms);
    EXPECT_TRUE(card->toast()->isVisible());
    clock.advance(1ms);
    EXPECT_FALSE(card->toast()->isVisible());
}

} // namespace
