#include "DesignSystem/DSPopupPlacement.h"
#include "DesignSystem/DSPopupBody.h"
#include "support/QtTestPrinters.h"

#include <QApplication>
#include <QFrame>
#include <QPushButton>
#include <QRect>
#include <QScreen>
#include <QScrollBar>
#include <QSize>
#include <QStyle>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <algorithm>

namespace {

using Placement = DSPopupPlacement;
using Side = DSPopupPlacement::Side;
using Alignment = DSPopupPlacement::Alignment;

// A 1440×900 screen with a 24-point panel along its top.
const QRect available(0, 24, 1440, 876);

const QSize cheatsheet(472, 572);
const QSize fontSize(220, 110);
const QSize launcher(260, 300);
const QSize datePicker(240, 90);

const Placement::Request belowCentred{Side::below, Alignment::centre, 4, false};
const Placement::Request belowFromLeft{Side::below, Alignment::start, 4, false};
const Placement::Request besideFromTop{Side::right, Alignment::start, 6, false};

} // namespace

// A popup opens on its side of the anchor when it fits there, else on the other side, else on
// the side with more room, cut to it (its content then scrolls), and lines up along the anchor
// as far as the screen lets it.
TEST(DSPopupPlacementTest, APopupLiesOnTheScreenAtItsAnchor)
{
    const struct {
        const char *what;
        QSize wanted;
        QRect anchor;
        Placement::Request request;
        QRect expected;
    } cases[] = {
        {"room below", fontSize, QRect(600, 100, 24, 24), belowCentred, QRect(502, 128, 220, 110)},
        {"low: above", cheatsheet, QRect(600, 820, 24, 24), belowCentred, QRect(376, 244, 472, 572)},
        {"too tall for either side: above, with more room, cut", cheatsheet, QRect(600, 500, 24, 24), belowCentred,
         QRect(376, 24, 472, 472)},
        {"too tall for either side: below, with more room, cut", cheatsheet, QRect(600, 340, 24, 24), belowCentred,
         QRect(376, 368, 472, 532)},
        {"taller than the screen", QSize(472, 1200), QRect(600, 400, 24, 24), belowCentred, QRect(376, 428, 472, 472)},
        {"near the right edge", cheatsheet, QRect(1410, 100, 24, 24), belowCentred, QRect(968, 128, 472, 572)},
        {"near the left edge", fontSize, QRect(4, 100, 24, 24), belowCentred, QRect(0, 128, 220, 110)},
        {"wider than the screen", QSize(1600, 110), QRect(600, 100, 24, 24), belowCentred, QRect(0, 128, 1440, 110)},
        {"from the left, low: above", datePicker, QRect(100, 870, 80, 20), belowFromLeft, QRect(100, 776, 240, 90)},
        {"beside, low: slid up", launcher, QRect(0, 800, 240, 28), besideFromTop, QRect(246, 600, 260, 300)},
        {"beside, no room on the right: on the left", launcher, QRect(1300, 100, 120, 28), besideFromTop,
         QRect(1034, 100, 260, 300)},
        {"anchor above the screen's top", fontSize, QRect(600, -50, 24, 24), belowCentred, QRect(502, 24, 220, 110)},
        {"anchor below the screen's bottom", fontSize, QRect(600, 950, 24, 24), belowCentred,
         QRect(502, 790, 220, 110)},
        {"no useful room on either side: over the anchor", QSize(300, 200), QRect(0, 40, 1440, 840), belowCentred,
         QRect(570, 700, 300, 200)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const QRect frame = Placement::frame(c.wanted, c.anchor, available, c.request);
        EXPECT_EQ(frame, c.expected);
    }
    // No screen known: as asked.
    EXPECT_EQ(Placement::frame(cheatsheet, QRect(600, 820, 24, 24), QRect(), belowCentred), QRect(376, 848, 472, 572));
}

// Wherever its anchor stands, on the screen, at its edges or beyond them, a popup lies wholly
// on the screen, and it covers its anchor only when neither side leaves it a useful room.
TEST(DSPopupPlacementTest, WhereverItsAnchorIsAPopupLiesWhollyOnTheScreen)
{
    for (const QSize wanted : {fontSize, cheatsheet, launcher, QSize(1600, 1200)}) {
        for (const Placement::Request &request : {belowCentred, belowFromLeft, besideFromTop}) {
            for (int x = -100; x <= 1540; x += 40) {
                for (int y = -100; y <= 1000; y += 25) {
                    const QRect anchor(x, y, 28, 24);
                    const QRect frame = Placement::frame(wanted, anchor, available, request);
                    SCOPED_TRACE(testing::PrintToString(anchor) + " for " + testing::PrintToString(wanted));
                    ASSERT_TRUE(available.contains(frame)) << testing::PrintToString(frame);
                    ASSERT_FALSE(frame.isEmpty());
                    if (available.contains(anchor)) {
                        ASSERT_FALSE(frame.intersects(anchor)) << testing::PrintToString(frame);
                    }
                }
            }
        }
    }
}

// A popup of a fixed width shown at its button: whole while it fits, and once its content grows
// past the room on either side, cut to the larger room, scrolling downwards only, its width
// grown by the scroll bar.
TEST(DSPopupPlacementTest, APopupStaysPlacedAsItsContentGrowsAndScrollsOnlyDownwardsWhenCutShort)
{
    QWidget window;
    window.setGeometry(100, 250, 300, 100);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    auto *button = new QPushButton(QStringLiteral("打开"), &window);
    button->setGeometry(10, 10, 80, 24);
    button->show();
    QFrame popup(button, Qt::Popup | Qt::FramelessWindowHint);
    QWidget *content = DSPopupBody::fill(popup);
    content->setFixedWidth(240);
    auto *block = new QWidget;
    block->setFixedHeight(200);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(block);
    auto *body = popup.findChild<DSPopupBody *>();
    ASSERT_NE(body, nullptr);

    DSPopupPlacement::show(popup, *button, {});
    const QRect screen = button->screen()->availableGeometry();
    const QRect anchor(button->mapToGlobal(QPoint(0, 0)), button->size());
    EXPECT_EQ(popup.frameGeometry(), QRect(anchor.center().x() - 119, anchor.bottom() + 5, 240, 200));

    block->setFixedHeight(screen.height());
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    const QRect shown = popup.frameGeometry();
    EXPECT_TRUE(screen.contains(shown)) << testing::PrintToString(shown);
    EXPECT_FALSE(shown.intersects(anchor)) << testing::PrintToString(shown);
    EXPECT_EQ(shown.height(), std::max(screen.bottom() - anchor.bottom() - 4, anchor.top() - 4 - screen.top()));
    EXPECT_EQ(shown.width(), 240 + popup.style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, &popup));
    EXPECT_TRUE(body->verticalScrollBar()->isVisible());
    EXPECT_FALSE(body->horizontalScrollBar()->isVisible());
}
