/*
 * Tests the small date chooser of a memo card, first alone over a plain widget and then opened
 * from a card's header. It reports through two callbacks, one for a chosen day and one for a
 * dismissal, and a closing click or key must lead to one of them and not both. The last test
 * follows the choice through the card to its onChangeDate callback.
 */
#include "DesignSystem/DSButton.h"
#include "Editor/Card/MemoCardDatePopover.h"
#include "Editor/Card/MemoCardHeader.h"
#include "Editor/Card/MemoCardView.h"
#include "support/ManualScheduler.h"

#include <QAbstractButton>
#include <QDateEdit>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {

class MemoCardDatePopoverTest : public ::testing::Test {
protected:
    MemoCardDatePopoverTest()
    {
        anchor.resize(200, 40);
        anchor.show();
    }

    // Opens a new popover at the memo's day and keeps it in the member. The two callbacks count
    // separately, so a test can tell a choice from a dismissal.
    MemoCardDatePopover *open()
    {
        popover = MemoCardDatePopover::open(
            &anchor, day, [this](const QDate &chosen) { chosenDays.append(chosen); }, [this] { ++dismissals; });
        return popover;
    }

    const QDate day{2026, 5, 26};
    QWidget anchor;
    // A popover deletes itself after closing; the guarded pointer then turns null instead of
    // dangling.
    QPointer<MemoCardDatePopover> popover;
    QList<QDate> chosenDays;
    int dismissals = 0;
};

TEST_F(MemoCardDatePopoverTest, DoneHandsOnTheDayEvenWhenItIsTheMemosOwn)
{
    open();
    EXPECT_TRUE(popover->isVisible());
    EXPECT_EQ(popover->width(), MemoCardDatePopover::fixedWidth);
    EXPECT_EQ(popover->dateEdit()->locale().name(), QStringLiteral("zh_CN"));
    EXPECT_EQ(popover->dateEdit()->date(), day);

    // The date was not touched, yet the day is handed on: Done means the day shown, whether or not
    // it differs.
    QTest::mouseClick(popover->doneButton(), Qt::LeftButton);
    EXPECT_EQ(chosenDays, QList<QDate>{day});
    EXPECT_EQ(dismissals, 0);
    EXPECT_FALSE(popover->isVisible());
    // Deferred deletion needs an event loop or this explicit request; none runs here, so the
    // popover would still exist.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(popover.isNull()) << "an opened popover deletes itself when closed";
}

TEST_F(MemoCardDatePopoverTest, DoneHandsOnAnotherChosenDay)
{
    open();
    popover->dateEdit()->setDate(QDate(2025, 12, 31));
    QTest::mouseClick(popover->doneButton(), Qt::LeftButton);
    EXPECT_EQ(chosenDays, QList<QDate>{QDate(2025, 12, 31)});
}

TEST_F(MemoCardDatePopoverTest, CancelAndEscapeOnlyDismiss)
{
    open();
    popover->dateEdit()->setDate(QDate(2025, 1, 1));
    QTest::mouseClick(popover->cancelButton(), Qt::LeftButton);
    EXPECT_TRUE(chosenDays.isEmpty());
    EXPECT_EQ(dismissals, 1);

    // The counters carry on from the first half, so the second dismissal makes 2.
    open();
    EXPECT_EQ(popover->dateEdit()->date(), day) << "a cancelled choice is forgotten";
    QTest::keyClick(popover, Qt::Key_Escape);
    EXPECT_TRUE(chosenDays.isEmpty());
    EXPECT_EQ(dismissals, 2);
}

TEST(MemoCardDatePopoverInCard, TheHeaderDateOpensItAndDoneMovesTheMemoToTheSameDay)
{
    ManualScheduler clock;
    MemoCardInputs in;
    in.date = QDate(2026, 5, 26);
    in.memo.seqNumber = 1;
    in.memo.time = QStringLiteral("14:03");
    in.memo.body = QStringLiteral("正文");
    QList<QDate> moves;
    in.callbacks.onChangeDate = [&](const QDate &day) { moves.append(day); };
    QWidget window;
    auto *card = new MemoCardView(in, &window, clock.scheduler());
    window.resize(480, 240);
    // The window has no layout, so the card is given its size by hand.
    card->resize(480, 240);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    QTest::mouseClick(card->header()->dateButton(), Qt::LeftButton);
    const auto popovers = card->findChildren<MemoCardDatePopover *>();
    ASSERT_EQ(popovers.size(), 1);
    EXPECT_EQ(popovers[0]->dateEdit()->date(), in.date);
    QTest::mouseClick(popovers[0]->doneButton(), Qt::LeftButton);
    // The move is passed on even to the memo's own day; the card does not filter it out.
    EXPECT_EQ(moves, QList<QDate>{in.date});
    EXPECT_FALSE(card->model().showDatePicker());
}

} // namespace
