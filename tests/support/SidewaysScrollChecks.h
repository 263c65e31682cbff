#pragma once

#include <QApplication>
#include <QScrollArea>
#include <QScrollBar>
#include <QWheelEvent>
#include <gtest/gtest.h>

// What every row that scrolls sideways owes a mouse user: while its content is wider than the
// row, a bar below the content and Shift with the wheel reach the rest; while it fits, no
// bar, and the row keeps the height it has without one.
namespace SidewaysScrollChecks {

// The scroll area that holds `inner`, found by walking up from it.
inline QScrollArea *areaAround(QWidget *inner)
{
    for (QWidget *widget = inner; widget; widget = widget->parentWidget())
        if (auto *area = qobject_cast<QScrollArea *>(widget))
            return area;
    return nullptr;
}

inline void shiftWheel(QScrollArea *area, int notches)
{
    const QPointF at(5, 5);
    QWheelEvent event(at, area->viewport()->mapToGlobal(at), QPoint(), QPoint(0, -120 * notches), Qt::NoButton,
                      Qt::ShiftModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(area->viewport(), &event);
}

inline void expectFits(QScrollArea *area, int height, const char *what)
{
    ASSERT_TRUE(area) << what;
    QCoreApplication::processEvents();
    EXPECT_EQ(area->horizontalScrollBar()->maximum(), 0) << what;
    EXPECT_FALSE(area->horizontalScrollBar()->isVisible()) << what;
    EXPECT_EQ(area->height(), height) << what;
}

inline void expectReachable(QScrollArea *area, const char *what)
{
    ASSERT_TRUE(area) << what;
    QCoreApplication::processEvents();
    QScrollBar *bar = area->horizontalScrollBar();
    ASSERT_GT(bar->maximum(), 0) << what << ": the content overflows";
    EXPECT_TRUE(bar->isVisible()) << what;
    ASSERT_TRUE(area->widget()) << what;
    EXPECT_GE(area->viewport()->height(), area->widget()->height()) << what << ": the bar lies below the content";
    bar->setValue(0);
    shiftWheel(area, 1);
    EXPECT_GT(bar->value(), 0) << what << ": Shift with the wheel scrolls towards the end";
    shiftWheel(area, -1);
    EXPECT_EQ(bar->value(), 0) << what << ": and back";
}

} // namespace SidewaysScrollChecks
