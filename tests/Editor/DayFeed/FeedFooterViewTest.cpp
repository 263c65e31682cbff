#include "DayFeedFixture.h"
#include "DesignSystem/DSButton.h"
#include "DesignSystem/DSSpinner.h"
#include "Editor/DayFeed/FeedFooterView.h"

#include <QTest>
#include <gtest/gtest.h>

#include <cstdlib>

namespace {

class FeedFooterViewTest : public DayFeedTest {};

// While a timeline loads the footer shows a small turning indicator beside "正在加载笔记...";
// the indicator turns only while shown, and gives way to "加载更多" or to nothing.
TEST_F(FeedFooterViewTest, TheLoadingFooterTurnsItsIndicatorOnlyWhileShown)
{
    DayFeedController controller(setup());
    FeedFooterView footer(controller);
    footer.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&footer));
    const struct {
        DayFeedController::Footer footer;
        bool loading;
        bool more;
    } steps[] = {
        {DayFeedController::Footer::loading, true, false},
        {DayFeedController::Footer::more, false, true},
        {DayFeedController::Footer::loading, true, false},
        {DayFeedController::Footer::none, false, false},
    };
    for (const auto &step : steps) {
        SCOPED_TRACE(int(step.footer));
        footer.bind(step.footer);
        EXPECT_EQ(footer.isLoading(), step.loading);
        EXPECT_EQ(footer.loadingSpinner()->isVisible(), step.loading);
        EXPECT_EQ(footer.loadingSpinner()->isTurning(), step.loading);
        EXPECT_EQ(footer.loadMoreButton()->isVisible(), step.more);
    }
    footer.bind(DayFeedController::Footer::loading);
    EXPECT_EQ(footer.loadingText(), QStringLiteral("正在加载笔记..."));
    // In one row, the indicator first, 8 points before the text and centred with it.
    const QRect spinner = footer.loadingSpinner()->geometry();
    QWidget *text = footer.loadingSpinner()->parentWidget()->childAt(spinner.right() + 8 + 2, spinner.center().y());
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->geometry().left(), spinner.right() + 1 + 8);
    EXPECT_LE(std::abs(text->geometry().center().y() - spinner.center().y()), 1);
    EXPECT_LE(spinner.height(), 16) << "a small indicator";
}

} // namespace
