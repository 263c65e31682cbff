/*
 * Checks a heatmap of Monday-first week columns that ends with the current week. Memos reach the
 * model through the shared date index, and the date comes from a clock and a scheduler that the
 * tests move by hand. Cells are then read back for tint, outline, tooltip and whether the day is
 * still to come, and a last test clicks squares in the view.
 */
#include "Browser/Sidebar/EntryHeatmapModel.h"
#include "Browser/Sidebar/EntryHeatmapView.h"
#include "CalendarTestDays.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

using Outline = EntryHeatmapModel::Outline;

namespace {

// The seven days of the last column: whether each is future.
QList<bool> lastWeekFuture(const EntryHeatmapModel &model)
{
    // The days run in date order, seven to a column, so the last seven entries are the current
    // week from Monday to Sunday.
    QList<bool> future;
    for (const QDate &day : model.days().last(7))
        future.append(model.cell(day).isFuture);
    return future;
}

} // namespace

TEST(EntryHeatmapModel, TheCurrentWeekIsLastAndItsComingDaysAreHidden)
{
    const struct {
        QDateTime now;
        QList<bool> future;
    } cases[] = {
        {QDateTime(QDate(2026, 3, 18), QTime(15, 0)), {false, false, false, true, true, true, true}},  // Wednesday
        {QDateTime(QDate(2026, 3, 22), QTime(23, 0)), {false, false, false, false, false, false, false}},  // Sunday
        {QDateTime(QDate(2026, 3, 16), QTime(0, 5)), {false, true, true, true, true, true, true}},  // Monday
    };
    for (const auto &c : cases) {
        CalendarTestDays days;
        // The time is set before the model is built, so the model starts with the date of this
        // case.
        days.setNow(c.now);
        EntryHeatmapModel model(days.index(), days.clock());
        // 98 days are 14 columns of seven.
        ASSERT_EQ(model.days().size(), 98);
        EXPECT_EQ(model.days().first().dayOfWeek(), Qt::Monday);
        EXPECT_EQ(lastWeekFuture(model), c.future) << c.now.toString().toStdString();
        EXPECT_EQ(model.cell(c.now.date()).outline, Outline::today);
    }
}

TEST(EntryHeatmapModel, TintFadesWithAgeDownToAFloor)
{
    CalendarTestDays days;
    const QDate today(2026, 3, 18);
    // The tint loses 0.005 a day: 30 days give 1 - 0.15 = 0.85 and 90 days give 0.55. There it
    // stops, so 95 days also give 0.55 and not 0.525.
    const struct {
        int daysAgo;
        qreal opacity;
    } cases[] = {{0, 1.0}, {1, 0.995}, {30, 0.85}, {90, 0.55}, {95, 0.55}};
    // These memos are in the index before the model exists; the next test covers a memo added
    // afterwards.
    for (const auto &c : cases)
        days.addMemoOn(today.addDays(-c.daysAgo));
    EntryHeatmapModel model(days.index(), days.clock());
    for (const auto &c : cases)
        EXPECT_DOUBLE_EQ(model.cell(today.addDays(-c.daysAgo)).fillOpacity, c.opacity) << c.daysAgo;
    EXPECT_DOUBLE_EQ(model.cell(today.addDays(-2)).fillOpacity, 0.06) << "a day without memos";
    // A coming day gets no fill at all, unlike a past day without memos.
    EXPECT_DOUBLE_EQ(model.cell(today.addDays(1)).fillOpacity, 0);

    model.setSelectedDate(today);
    EXPECT_EQ(model.cell(today).outline, Outline::selected) << "the selection wins over today";
    EXPECT_EQ(model.cell(today).tooltip, "2026 年 3 月 18 日 星期三 · 有记录");
    EXPECT_EQ(model.cell(today.addDays(-2)).tooltip, "2026 年 3 月 16 日 星期一 · 无记录");
    EXPECT_EQ(model.cell(today.addDays(2)).tooltip, "2026 年 3 月 20 日 星期五 · 未来");
}

TEST(EntryHeatmapModel, ANewDayWithMemosRecolours)
{
    CalendarTestDays days;
    const QDate yesterday(2026, 3, 17);
    EntryHeatmapModel model(days.index(), days.clock());
    EXPECT_FALSE(model.cell(yesterday).hasEntry);
    // The call waits for the index refresh, so the same model can be asked again right after it.
    days.addMemoOn(yesterday);
    EXPECT_TRUE(model.cell(yesterday).hasEntry);
}

TEST(EntryHeatmapModel, LeftOpenOvernightTheMapMovesOnWithTheDate)
{
    CalendarTestDays days;
    days.setNow(QDateTime(QDate(2026, 3, 22), QTime(23, 0))); // Sunday
    EntryHeatmapModel model(days.index(), days.clock());
    QSignalSpy selections(&model, &EntryHeatmapModel::daySelected);
    const QDate monday(2026, 3, 23);
    // The window ends on Sunday the 22nd, so the next Monday is not in it yet.
    EXPECT_EQ(model.days().indexOf(monday), -1);

    // Clock and scheduler move separately. The clock must be past midnight before the scheduler
    // advances, so that the callback that falls due reads the new date.
    days.setNow(QDateTime(monday, QTime(0, 0, 1)));
    days.scheduler().advance(std::chrono::hours(1));
    // Index 91 is 98 - 7, the first day of the last column.
    ASSERT_EQ(model.days().indexOf(monday), 91) << "a new week opens at midnight";
    EXPECT_EQ(lastWeekFuture(model), (QList<bool>{false, true, true, true, true, true, true}));
    model.select(monday);
    model.select(monday.addDays(1));
    ASSERT_EQ(selections.size(), 1) << "today is clickable, tomorrow is not";

    // A second midnight shows that the model keeps following the date after its first change.
    days.setNow(QDateTime(monday.addDays(1), QTime(0, 0, 1)));
    days.scheduler().advance(std::chrono::hours(24));
    EXPECT_FALSE(model.cell(monday.addDays(1)).isFuture);
    EXPECT_EQ(model.cell(monday.addDays(1)).outline, Outline::today);
}

TEST(EntryHeatmapModel, MonthNamesMarkTheColumnsWhoseMondayOpensAMonth)
{
    CalendarTestDays days;
    days.setNow(QDateTime(QDate(2026, 3, 4), QTime(9, 0))); // the window begins on Monday 1 December
    EntryHeatmapModel model(days.index(), days.clock());
    QList<std::pair<int, QString>> markers;
    for (const auto &marker : model.monthMarkers())
        markers.append({marker.column, marker.label});
    // Column 4 begins on 29 December, so January is marked at column 5, which begins on 5 January.
    // Columns 9 and 13 begin on 2 February and 2 March.
    EXPECT_EQ(markers, (QList<std::pair<int, QString>>{{0, "12 月"}, {5, "1 月"}, {9, "2 月"}, {13, "3 月"}}));
}

TEST(EntryHeatmapView, AClickOnAPastSquareSelectsItsDay)
{
    CalendarTestDays days;
    EntryHeatmapView view(days.index(), days.clock());
    view.resize(view.sizeHint());
    QSignalSpy selections(&view, &EntryHeatmapView::daySelected);
    const QDate empty(2026, 3, 10);
    // The day has no memos and can still be selected.
    QTest::mouseClick(&view, Qt::LeftButton, {}, view.cellRect(empty).center());
    // 20 March is two days ahead of the clock, so this click must report nothing.
    QTest::mouseClick(&view, Qt::LeftButton, {}, view.cellRect(QDate(2026, 3, 20)).center());
    ASSERT_EQ(selections.size(), 1);
    EXPECT_EQ(selections[0][0].toDate(), empty);
}
