/*
 * Takes pictures of the log page for each theme, first with a cleared store and then with four
 * entries. A null picture fails the test even when there is no folder to save to.
 */
#include "DesignSystem/DSTheme.h"
#include "FeishuLogViewFixture.h"
#include "support/PrivateUserDefaults.h"

#include <QDir>

namespace {

// The empty and the filled log page in both themes. With ZAVELO_FEISHU_SCREENSHOTS set to a
// folder, each picture is saved there as "feishu-log-<state>-<theme>.png".
class FeishuLogScreenshotTest : public FeishuLogViewTest {
protected:
    FeishuLogScreenshotTest() { usePrivateUserDefaults(); }
    ~FeishuLogScreenshotTest() override
    {
        // The view goes first, so that none is alive while the user defaults are switched.
        view.reset();
        usePrivateUserDefaults();
    }

    static void save(const QImage &image, const QString &name)
    {
        // A fatal assertion leaves only this function, so the test goes on to its next step.
        ASSERT_FALSE(image.isNull());
        const QString folder = qEnvironmentVariable("ZAVELO_FEISHU_SCREENSHOTS");
        if (!folder.isEmpty()) {
            ASSERT_TRUE(image.save(QDir(folder).filePath(name)));
        }
    }
};

TEST_F(FeishuLogScreenshotTest, EmptyAndFilledInBothThemes)
{
    for (const DS::Theme theme : DS::Theme::allCases()) {
        // The theme is stored and the log emptied before the page is shown, since the second pass
        // would otherwise start with the first one's entries.
        DS::Theme::store(theme);
        const QString suffix = QLatin1Char('-') + theme.rawValue() + QStringLiteral(".png");
        store.clear();
        shownView(QSize(640, 520));
        save(view->grab().toImage(), QStringLiteral("feishu-log-empty") + suffix);

        log(FeishuLogEntry::Direction::incoming, now.addDays(-1).addSecs(-5 * 3600), QStringLiteral("最近3天的日记"));
        log(FeishuLogEntry::Direction::outgoing, now.addDays(-1).addSecs(-5 * 3600 + 2),
            QStringLiteral("📮 最近3天的日记（2 条）\n\n——\n08:15 · 读书\n读完了《城南旧事》，想起小时候的胡同。\n\n——\n21:40\n给阳台的花换了盆。"));
        log(FeishuLogEntry::Direction::incoming, now.addSecs(-1800),
            QStringLiteral("周会纪要：确认下季度的发布计划，重点是离线同步和导出。负责人下周一给出排期，"
                           "链接 https://example.com/a/very/long/path/that/does/not/break/anywhere/at/all/0123456789"));
        log(FeishuLogEntry::Direction::incoming, now.addSecs(-60), QStringLiteral("<b>x</b> 原样显示"));
        // The page was shown with an empty store, so it has to reload before the four rows can be
        // counted.
        view->model().reload();
        settle();
        ASSERT_EQ(view->rows().size(), 4);
        save(view->grab().toImage(), QStringLiteral("feishu-log-filled") + suffix);
    }
}

} // namespace
