#include "Editor/Card/CopiedToast.h"
#include "Editor/Card/CopiedToastView.h"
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
    EXPECT_EQ(changes.count(), 1) << "shown once for the whole run";
    EXPECT_EQ(clock.pendingCount(), 1) << "at most one hide pending";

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

} // namespace
