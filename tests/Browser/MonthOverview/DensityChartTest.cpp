/*
 * Checks the geometry and texts DensityChart derives from a month's counts per day: bar height,
 * opacity and peak marking, then tooltips, axis labels and corner radius.
 */
#include "Browser/MonthOverview/DensityChart.h"

#include <gtest/gtest.h>

namespace {

// At 120 high, a bar's expected height is simply 120 times its share of the largest count.
const QRectF area(0, 0, 300, 120);

} // namespace

TEST(DensityChart, ScalesBarsAgainstTheBusiestCount)
{
    const struct {
        const char *name;
        QMap<int, int> counts;
        // Per day: height, opacity, peak.
        QList<std::tuple<int, qreal, qreal, bool>> expected;
    } cases[] = {
        {"empty month", {}, {{1, 2, 0.18, false}, {30, 2, 0.18, false}}},
        {"ties are both peaks", {{3, 4}, {5, 4}, {7, 1}, {8, 2}, {9, 3}},
         {{3, 120, 1.0, true}, {5, 120, 1.0, true}, {7, 30, 0.475, false}, {8, 60, 0.6, false}, {9, 90, 0.725, false}}},
        {"a largest count of one", {{2, 1}}, {{2, 120, 1.0, true}, {1, 2, 0.18, false}}},
        {"a count beyond the month sets the scale", {{31, 8}, {4, 4}}, {{4, 60, 0.6, false}}},
        {"tiny counts keep the least height", {{1, 1}, {2, 1000}}, {{1, 2, 0.3505, false}}},
    };
    for (const auto &c : cases) {
        const auto bars = DensityChart::bars(30, c.counts, area);
        ASSERT_EQ(bars.size(), 30) << c.name;
        for (const auto &[day, height, opacity, peak] : c.expected) {
            // Bars are stored from index 0 while days start at 1.
            const DensityChart::Bar &bar = bars.at(day - 1);
            EXPECT_DOUBLE_EQ(bar.rect.height(), height) << c.name << " day " << day;
            EXPECT_DOUBLE_EQ(bar.rect.bottom(), area.bottom()) << c.name;
            EXPECT_NEAR(bar.opacity, opacity, 1e-9) << c.name << " day " << day;
            EXPECT_EQ(bar.isPeak, peak) << c.name << " day " << day;
        }
    }
}

TEST(DensityChart, TooltipsAxisLabelsAndCorners)
{
    const auto bars = DensityChart::bars(28, {{12, 3}}, area);
    EXPECT_EQ(bars.at(11).tooltip, "第 12 天 · 3 条");
    EXPECT_EQ(bars.at(0).tooltip, "第 1 天 · 无记录");

    QList<int> labelled;
    for (int day = 1; day <= 31; ++day)
        if (DensityChart::labelsDay(day))
            labelled.append(day);
    // Labels fall on day 1 and every seventh day after it.
    EXPECT_EQ(labelled, (QList<int>{1, 8, 15, 22, 29}));

    // Sharing 40 units among 31 days leaves about 1.3 per bar, narrow enough to reach the lower
    // limit of the radius.
    const auto narrow = DensityChart::bars(31, {}, QRectF(0, 0, 40, 120));
    EXPECT_DOUBLE_EQ(narrow.first().cornerRadius, 1.0) << "a very narrow chart still rounds by a point";
}
