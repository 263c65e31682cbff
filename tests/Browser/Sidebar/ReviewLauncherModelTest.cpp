/*
 * Drives the launcher model against a recorder that notes every start and cancel and hands out run
 * numbers. A click on the button opens the popup, picking a style starts a run and closes it, and
 * a click during the run cancels. The launcher becomes idle again on a cancel or when the number
 * of its current run is reported as ended. Other tests cover stepping through periods, missing
 * configuration and row hover.
 */
#include "Browser/Sidebar/ReviewLauncherModel.h"

#include <gtest/gtest.h>

namespace {

// Keeps each call as one line of text, so a single list comparison checks the method, style,
// period, run number and order.
class RecordingReviewActions : public ReviewActions {
public:
    QStringList calls;
    // Numbers runs as the application's runner does, from a value of its own.
    ReviewRun lastRun = 40;

    ReviewRun startMonthly(ReviewStyle style, int year, int month) override
    {
        // The number is raised before it is written and returned, so the first run is #41 and the
        // recorded number is the one the model receives.
        calls << QStringLiteral("monthly %1 %2-%3 #%4").arg(ReviewStyleKit::displayName(style)).arg(year).arg(month).arg(++lastRun);
        return lastRun;
    }
    ReviewRun startAnnual(ReviewStyle style, int year) override
    {
        calls << QStringLiteral("annual %1 %2 #%3").arg(ReviewStyleKit::displayName(style)).arg(year).arg(++lastRun);
        return lastRun;
    }
    void cancel() override { calls << QStringLiteral("cancel"); }
};

// The actions are declared before the model that is given their address, so they are destroyed
// after it.
struct Launcher {
    RecordingReviewActions actions;
    ReviewLauncherModel model;

    explicit Launcher(const QDate &today = QDate(2025, 1, 15)) : model(today)
    {
        // A run needs both the actions and a configured AI; two tests below each leave one of them
        // out.
        model.setActions(&actions);
        model.setAIConfigured(true);
    }
};

} // namespace

TEST(ReviewLauncherModel, StepsThroughMonthsAndYearsWithoutBounds)
{
    struct Case {
        QDate start;
        bool annual;
        int forward; // negative: steps back
        QString text;
    };
    const QList<Case> cases{
        {QDate(2025, 1, 1), false, -1, "2024年12月"},
        {QDate(2025, 12, 1), false, 1, "2026年1月"},
        {QDate(2025, 6, 1), true, 0, "2025年"},
        {QDate(2025, 6, 1), true, 10, "2035年"},
    };
    for (const Case &c : cases) {
        Launcher launcher(c.start);
        if (c.annual)
            launcher.model.toggleMode();
        // The sign gives the direction and the absolute value the number of steps, so a 0 checks
        // the mode switch alone.
        for (int step = 0; step < std::abs(c.forward); ++step)
            c.forward > 0 ? launcher.model.stepForward() : launcher.model.stepBack();
        EXPECT_EQ(launcher.model.periodText(), c.text);
    }

    Launcher launcher(QDate(2025, 3, 1));
    // The month goes from March to April here, and the year goes to 2026 in annual mode. Back in
    // monthly mode both changes must show.
    launcher.model.stepForward();
    launcher.model.toggleMode();
    launcher.model.stepForward();
    launcher.model.toggleMode();
    EXPECT_EQ(launcher.model.periodText(), "2026年4月") << "switching modes keeps year and month";
}

TEST(ReviewLauncherModel, UnconfiguredButtonExplainsItselfAndOpensNothing)
{
    Launcher launcher;
    launcher.model.setAIConfigured(false);
    EXPECT_EQ(launcher.model.buttonText(), "需先配置 AI");
    EXPECT_EQ(launcher.model.buttonToolTip(), "在「设置 → AI」中填写 API Key");
    launcher.model.clickButton();
    EXPECT_FALSE(launcher.model.isPopupShown());
}

TEST(ReviewLauncherModel, AnnualModeOffersOnlyTheStylesWithAnAnnualPrompt)
{
    Launcher launcher;
    EXPECT_EQ(launcher.model.offeredStyles().size(), 5);
    launcher.model.toggleMode();
    EXPECT_EQ(launcher.model.offeredStyles(),
              (QList<ReviewStyle>{ReviewStyle::diary, ReviewStyle::warm, ReviewStyle::proPattern}));
    launcher.model.clickButton();
    // This style is missing from the annual list above, though the popup is open and the AI
    // configured.
    launcher.model.pickStyle(ReviewStyle::proValue);
    EXPECT_TRUE(launcher.actions.calls.isEmpty()) << "a rejected style starts nothing";
    launcher.model.pickStyle(ReviewStyle::proPattern);
    // Number 41 is the recorder's first, so the rejected pick used up no run.
    EXPECT_EQ(launcher.actions.calls, (QStringList{"annual 专业 · 模式洞察 2025 #41"}));
    EXPECT_FALSE(launcher.model.isPopupShown());
    EXPECT_EQ(launcher.model.buttonText(), "生成中，点此取消");
}

TEST(ReviewLauncherModel, CancelCallsOnceAndACancelledRunsEndLeavesTheNextRunBusy)
{
    Launcher launcher;
    launcher.model.clickButton();
    launcher.model.pickStyle(ReviewStyle::diary);
    launcher.model.clickButton(); // cancel
    EXPECT_EQ(launcher.actions.calls, (QStringList{"monthly 日记版 2025-1 #41", "cancel"}));
    EXPECT_EQ(launcher.model.buttonText(), "生成月度总结") << "idle at once";

    launcher.model.clickButton();
    // This second run gets number 42, which is the only end the launcher may accept from here on.
    launcher.model.pickStyle(ReviewStyle::warm);
    launcher.model.runEnded(41); // the cancelled run reports its end late
    EXPECT_TRUE(launcher.model.isGenerating());
    // An end without a number matches no run and must not clear the busy state.
    launcher.model.runEnded(std::nullopt);
    EXPECT_TRUE(launcher.model.isGenerating());
    launcher.model.runEnded(1); // a number the launcher never got
    EXPECT_TRUE(launcher.model.isGenerating());
    launcher.model.runEnded(42);
    EXPECT_FALSE(launcher.model.isGenerating());
}

TEST(ReviewLauncherModel, WithoutActionsAStyleClickStartsNothing)
{
    ReviewLauncherModel model(QDate(2025, 1, 15));
    model.setAIConfigured(true);
    model.clickButton();
    model.pickStyle(ReviewStyle::diary);
    // With no actions there is no run whose end could clear the busy state, so the launcher must
    // stay idle while the popup still closes.
    EXPECT_FALSE(model.isGenerating());
    EXPECT_FALSE(model.isPopupShown());
}

TEST(ReviewLauncherModel, ALateLeaveDoesNotClearTheNextRowsHover)
{
    Launcher launcher;
    launcher.model.hoverStyle(ReviewStyle::diary);
    launcher.model.hoverStyle(ReviewStyle::warm);
    // The leave of the old row arrives after the new row's hover. It names its row, so it can be
    // ignored once another row is hovered.
    launcher.model.leaveStyle(ReviewStyle::diary);
    EXPECT_EQ(launcher.model.hoveredStyle(), ReviewStyle::warm);
}
