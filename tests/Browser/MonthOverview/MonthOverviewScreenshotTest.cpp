/*
 * Draws the complete month screen once per theme and checks the picture and the sizes of a few
 * widgets. The memos, the date, the executor and the animation clock are all fixed, so nothing
 * depends on the day or speed of the run. Showing the view queues the month, the held job is then
 * run, the folds and the summary are opened on the model, and the clock is moved past the motions
 * before anything is measured or grabbed.
 */
#include "Browser/MonthOverview/MonthOverviewView.h"
#include "DesignSystem/DS.h"
#include "OverviewEntries.h"
#include "support/HeldExecutor.h"
#include "support/ManualAnimationClock.h"

#include <QAbstractButton>
#include <QDir>
#include <QLabel>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Ten memos on seven days, latest day first. 读书 falls on the 5th, 19th and 28th, and the 08:30
// memo of the 19th opens with the date of the 18th, which gives the review list something to show.
QList<MemoEntry> aMonth()
{
    QList<MemoEntry> entries;
    const struct {
        int day;
        const char *time;
        const char *body;
        QStringList tags;
    } memos[] = {
        {28, "21:40", "读完《置身事内》第三章，地方财政那段值得再看一遍。", {"读书"}},
        {26, "09:15", "周报：完成导出功能的测试，下周整理发布说明。", {"工作/周报"}},
        {24, "22:05", "夜跑五公里，配速比上周快了十秒。", {"运动"}},
        {19, "08:30", "2026-03-18 补记：昨天的会议结论是先做离线版本。", {"工作/周报"}},
        {19, "20:10", "《置身事内》第二章读完，记下三个问题。", {"读书"}},
        {12, "07:50", "晨跑，河边的樱花开了一半。", {"运动"}},
        {12, "18:20", "周报：界面走查，修了日历的跨月显示。", {"工作/周报"}},
        {5, "22:30", "开始读《置身事内》，序言写得很好。", {"读书"}},
        {5, "12:00", "午饭后散步二十分钟。", {}},
        {2, "09:00", "三月计划：读两本书，跑十次步，把月度俯瞰做完。", {}},
    };
    int seq = 1;
    for (const auto &memo : memos)
        entries.append(overviewEntry(QDate(2026, 3, memo.day), seq++, QString::fromUtf8(memo.body), memo.tags,
                                     memo.time, memo.day == 24 ? QStringList{"run.m4a"} : QStringList{}));
    return entries;
}

} // namespace

// The month screen in both themes, with a thread and the review list open. With
// ZAVELO_MONTH_SCREENSHOTS set to a folder, each is saved there as
// "month-overview-<theme>.png".
class MonthOverviewScreenshotTest : public ::testing::Test {
protected:
    // The stored theme outlives a test, so it is put back here; the destructor runs even when an
    // ASSERT leaves the test body early.
    ~MonthOverviewScreenshotTest() override { DS::Theme::store(DS::Theme::morning); }
};

TEST_F(MonthOverviewScreenshotTest, BothThemesDrawTheWholeMonth)
{
    ManualAnimationClock animations;
    for (const DS::Theme theme : DS::Theme::allCases()) {
        DS::Theme::store(theme);
        // Declared before the view, which holds its address through the services, so it is
        // destroyed after it.
        HeldExecutor executor;
        MonthOverviewModel::Services services;
        services.entries = [] { return aMonth(); };
        services.executor = &executor;
        services.today = [] { return QDate(2026, 3, 29); };
        MonthOverviewView view(std::move(services));
        view.resize(820, 980);
        view.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
        // This has to follow show(), since it is showing the view that queues the month's job.
        executor.runAll();
        QTRY_VERIFY(view.model().overview().has_value());
        view.model().toggleThread(QStringLiteral("读书"));
        view.model().toggleAnomalies();
        view.model().composeSummary();
        QApplication::processEvents();
        // The unfolded rows fade in on the manual clock; without this step the grab would catch
        // them partly transparent.
        animations.advance(std::chrono::seconds(1));
        QApplication::processEvents();

        // Nothing of the navigator or the sentence is cut off.
        auto *title = view.findChild<QLabel *>(QStringLiteral("monthTitle"));
        ASSERT_TRUE(title);
        EXPECT_GE(title->width(), title->sizeHint().width());
        auto *exportButton = view.findChild<QAbstractButton *>(QStringLiteral("exportMonth"));
        EXPECT_GE(exportButton->width(), exportButton->sizeHint().width());
        auto *sentence = view.findChild<QLabel *>(QStringLiteral("summarySentence"));
        ASSERT_TRUE(sentence);
        // The sentence may wrap, so the height it needs depends on the width it was given.
        EXPECT_GE(sentence->height(), sentence->heightForWidth(sentence->width()));

        // Labels inside a row button draw in their own colours, not the button's text colour.
        auto *reading = view.findChild<QAbstractButton *>(QStringLiteral("threadRow:读书"));
        ASSERT_TRUE(reading);
        for (const QLabel *text : reading->findChildren<QLabel *>()) {
            // The day count of the 读书 row, from its memos on the 5th, 19th and 28th.
            if (text->text() == QStringLiteral("3 天")) {
                EXPECT_EQ(text->palette().color(text->foregroundRole()), DS::Colors::accent());
            }
        }

        const QImage image = view.grab().toImage();
        // A point 6 pixels in from the bottom right corner, where only the background shows.
        // name() compares the colours as #RRGGBB, leaving alpha out.
        EXPECT_EQ(image.pixelColor(view.width() - 6, view.height() - 6).name(), DS::Colors::appBackground().name());
        const QString folder = qEnvironmentVariable("ZAVELO_MONTH_SCREENSHOTS");
        // The folder has to exist already: save() creates none, and a failed save fails the test.
        if (!folder.isEmpty()) {
            ASSERT_TRUE(image.save(QDir(folder).filePath(QStringLiteral("month-overview-%1.png").arg(theme.rawValue()))));
        }
    }
}
