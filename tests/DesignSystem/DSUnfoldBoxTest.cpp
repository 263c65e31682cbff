/*
 * Drives an unfolding box through a hand-advanced clock and checks its height, what follows it in
 * the column and the clicks on its rows. The fixture shows the box open at 90 high, with a footer
 * directly below, so the footer's y equals the box's height. Each test sets a target, advances the
 * clock and reads the geometry after a layout pass, since heights change only when the layout
 * runs.
 */
#include "DesignSystem/DSUnfoldBox.h"
#include "support/ManualAnimationClock.h"

#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

// A column of a box over three 30-high buttons and a footer below it, as a sidebar group or
// a month thread lays it out.
class DSUnfoldBoxTest : public ::testing::Test {
protected:
    DSUnfoldBoxTest()
    {
        auto *column = new QVBoxLayout(&window);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        auto *content = new QWidget;
        auto *rows = new QVBoxLayout(content);
        rows->setContentsMargins(0, 0, 0, 0);
        rows->setSpacing(0);
        for (int i = 0; i < 3; ++i) {
            auto *row = new QPushButton(QStringLiteral("row %1").arg(i), content);
            row->setFixedHeight(30);
            rows->addWidget(row);
            buttons.append(row);
        }
        box = new DSUnfoldBox(content, &window);
        column->addWidget(box);
        footer = new QWidget(&window);
        footer->setFixedHeight(20);
        column->addWidget(footer);
        // Takes the 190 left of the window's 300 after the box's 90 and the footer's 20, so that
        // the spare height has somewhere to go.
        column->addStretch(1);
        window.resize(200, 300);
        window.show();
        ManualAnimationClock::layOut();
    }

    // Declared before the window, so it is built first and outlives the widgets that animate on
    // it.
    ManualAnimationClock clock;
    QWidget window;
    DSUnfoldBox *box = nullptr;
    QWidget *footer = nullptr;
    QList<QPushButton *> buttons;
};

TEST_F(DSUnfoldBoxTest, UnfoldsAndFoldsItsHeightAlongTheAnimationWhileTheRowsStayPut)
{
    box->setOpenAtOnce(false);
    ManualAnimationClock::layOut();
    EXPECT_TRUE(box->isHidden());
    EXPECT_EQ(footer->y(), 0);

    box->setOpen(true, DS::Anims::expand());
    ManualAnimationClock::layOut();
    EXPECT_EQ(box->height(), 0);
    clock.advanceLaidOut(75ms);
    // 75 ms is half of the 150 ms run, but the curve need not give half the height: a value of 0.8
    // would make it 72.
    const int halfway = qRound(90 * DS::Anims::expand().curve.valueForProgress(0.5));
    EXPECT_EQ(box->height(), halfway);
    EXPECT_EQ(footer->y(), halfway) << "what follows moves with the box";
    EXPECT_EQ(box->content()->geometry(), QRect(0, 0, 200, 90)) << "the content keeps its full size and place";

    // A row that is uncovered takes its click where it will stay.
    QSignalSpy clicked(buttons.at(1), &QPushButton::clicked);
    // Row 1 spans y 30 to 59, so y 40 hits it only if the box is already more than 40 high. The
    // click goes to the window, which finds the widget under the point.
    QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, QPoint(10, 40));
    EXPECT_EQ(clicked.count(), 1);
    EXPECT_EQ(buttons.at(1)->mapTo(&window, QPoint(0, 0)).y(), 30);

    clock.advanceLaidOut(75ms);
    EXPECT_EQ(box->height(), 90);
    EXPECT_EQ(footer->y(), 90);
    EXPECT_FALSE(clock.isAnimating());
    EXPECT_EQ(ManualAnimationClock::timersUnder(&window), 0);

    box->setOpen(false, DS::Anims::expand());
    clock.advanceLaidOut(75ms);
    // Folding runs the same curve down from full height: where unfolding had reached 72, folding
    // has 18 left.
    EXPECT_EQ(box->height(), 90 - halfway);
    EXPECT_TRUE(box->isVisible());
    clock.advanceLaidOut(75ms);
    EXPECT_TRUE(box->isHidden()) << "folded, it takes no room and no spacing";
    EXPECT_EQ(footer->y(), 0);
    EXPECT_FALSE(clock.isAnimating());
}

TEST_F(DSUnfoldBoxTest, TurnsBackFromWhereItIsAndLandsAtOnceWhenHidden)
{
    box->setOpen(false, DS::Anims::expand());
    clock.advanceLaidOut(75ms);
    // Kept to compare with the height after the turn, which must start from here and not from 0 or
    // 90.
    const int folding = box->height();
    box->setOpen(true, DS::Anims::expand());
    ManualAnimationClock::layOut();
    EXPECT_EQ(box->height(), folding) << "no jump when it turns";
    clock.advanceLaidOut(150ms);
    EXPECT_EQ(box->height(), 90);

    box->setOpen(false, DS::Anims::expand());
    clock.advanceLaidOut(50ms);
    window.hide();
    // isHidden() tells of the box's own hidden state; isVisible() would be false anyway under a
    // hidden window.
    EXPECT_TRUE(box->isHidden()) << "a hide ends the fold at its end";
    EXPECT_FALSE(clock.isAnimating());

    box->setOpen(true, DS::Anims::expand());
    EXPECT_EQ(box->openness(), 1.0) << "asked while hidden, it opens at once";
    EXPECT_FALSE(clock.isAnimating());
}

TEST_F(DSUnfoldBoxTest, FollowsItsContentGrowingWhileOpen)
{
    auto *extra = new QPushButton(QStringLiteral("row 3"), box->content());
    extra->setFixedHeight(30);
    box->content()->layout()->addWidget(extra);
    ManualAnimationClock::layOut();
    // The new row goes through two nested layouts, the content's and the column's, before the box
    // reaches 4 × 30 = 120.
    ManualAnimationClock::layOut();
    EXPECT_EQ(box->height(), 120);
    EXPECT_EQ(footer->y(), 120);
}

} // namespace
