/*
 * Drives the calendar's model and its view over chosen days with memos and a clock that stands at
 * 18 March 2026. The model turns the selected day into a grid of days, a month title and a cell
 * per day, while paging moves the month shown and leaves the selection alone. The view test sends
 * mouse clicks to cell positions and reads the days back from daySelected.
 */
#include "Browser/Sidebar/EntryCalendarModel.h"
#include "Browser/Sidebar/EntryCalendarView.h"
#include "CalendarTestDays.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

TEST(EntryCalendarModel, SixMondayFirstWeeksAroundTheMonth)
{
    CalendarTestDays days;
    EntryCalendarModel model(days.index(), days.clock());
    const struct {
        QDate selected;
        QDate firstCell;
        QString title;
        int fullOpacityDays;
    } cases[] = {
        {QDate(2026, 6, 10), QDate(2026, 6, 1), "2026年6月", 30},   // the 1st is a Monday
        {QDate(2026, 3, 10), QDate(2026, 2, 23), "2026年3月", 31},  // the 1st is a Sunday
        {QDate(2027, 2, 10), QDate(2027, 2, 1), "2027年2月", 28},   // 28 days from a Monday
    };
    for (const auto &c : cases) {
        model.setSelectedDate(c.selected);
        const QList<QDate> grid = model.gridDays();
        // Six rows of seven days are expected even for February 2027, which would fit in four.
        ASSERT_EQ(grid.size(), 42);
        EXPECT_EQ(grid.first(), c.firstCell) << c.title.toStdString();
        EXPECT_EQ(model.title(), c.title);
        int current = 0;
        // Each bool adds 0 or 1, so the sum must equal the length of the month.
        for (const QDate &day : grid)
            current += model.cell(day).isCurrentMonth;
        EXPECT_EQ(current, c.fullOpacityDays) << c.title.toStdString();
    }
    // The model still shows the last case: 28 days from Monday the 1st leave 42 - 28 = 14 cells.
    EXPECT_EQ(model.gridDays().last(), QDate(2027, 3, 14)) << "14 days of March after February 2027";
}

TEST(EntryCalendarModel, PagingFollowsTheSelectedDayAndNeverSelects)
{
    CalendarTestDays days;
    EntryCalendarModel model(days.index(), days.clock());
    QSignalSpy selections(&model, &EntryCalendarModel::daySelected);
    model.setSelectedDate(QDate(2026, 1, 20));
    // One step back from January also crosses the year.
    model.shiftMonth(-1);
    EXPECT_EQ(model.title(), "2025年12月");
    EXPECT_TRUE(selections.isEmpty());

    model.setSelectedDate(QDate(2026, 3, 18));
    model.shiftMonth(2);
    // May is on show at this point, two months after March, so selecting a day in March has to
    // turn the page back.
    model.setSelectedDate(QDate(2026, 3, 5));
    EXPECT_EQ(model.monthAnchor(), QDate(2026, 3, 1)) << "a new day brings its month back";
    model.shiftMonth(1);
    model.setSelectedDate(QDate(2026, 4, 9));
    EXPECT_EQ(model.monthAnchor(), QDate(2026, 4, 1)) << "a day of the month shown keeps it";
}

TEST(EntryCalendarModel, CellsMarkMemosTodayAndTheSelection)
{
    CalendarTestDays days;
    EntryCalendarModel model(days.index(), days.clock());
    const QDate today(2026, 3, 18);
    model.setSelectedDate(today);
    EntryCalendarModel::Cell cell = model.cell(today);
    EXPECT_TRUE(cell.isToday && cell.isSelected);
    EXPECT_FALSE(cell.hasEntries);

    // Attached after the selection is made, so the signals it collects come from the added memo.
    QSignalSpy changes(&model, &EntryCalendarModel::changed);
    days.addMemoOn(today);
    EXPECT_FALSE(changes.isEmpty()) << "the calendar redraws when the days with memos change";
    EXPECT_TRUE(model.cell(today).hasEntries);
    EXPECT_FALSE(model.cell(today.addDays(1)).hasEntries);
}

TEST(EntryCalendarView, AClickOnAnyShownDayReportsThatDay)
{
    CalendarTestDays days;
    EntryCalendarView view(days.index(), days.clock());
    // The view is never shown, so it gets its size here, before cell rectangles become click
    // positions.
    view.resize(260, view.sizeHint().height());
    view.setSelectedDate(QDate(2026, 3, 18));
    QSignalSpy selections(&view, &EntryCalendarView::daySelected);
    // Besides a day of March itself, these are the first and the last cell of its grid: 23
    // February plus 41 days is 5 April.
    for (const QDate &day : {QDate(2026, 3, 5), QDate(2026, 2, 23), QDate(2026, 4, 5)})
        QTest::mouseClick(&view, Qt::LeftButton, {}, view.cellRect(day).center());
    ASSERT_EQ(selections.size(), 3);
    EXPECT_EQ(selections[1][0].toDate(), QDate(2026, 2, 23)) << "days of the neighbouring months stay clickable";
    EXPECT_EQ(selections[2][0].toDate(), QDate(2026, 4, 5));

    // The button is found by its object name, and a different name would leave a null pointer
    // here.
    QTest::mouseClick(view.findChild<QWidget *>("nextMonth"), Qt::LeftButton);
    EXPECT_EQ(view.model().title(), "2026年4月");
    EXPECT_EQ(selections.size(), 3);
}
