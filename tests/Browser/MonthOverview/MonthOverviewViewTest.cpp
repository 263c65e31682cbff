#include "Browser/MonthOverview/MonthOverviewView.h"
#include "DesignSystem/DSSpinner.h"
#include "DesignSystem/DSUnfoldBox.h"
#include "OverviewEntries.h"
#include "support/HeldExecutor.h"
#include "support/ManualAnimationClock.h"
#include "support/ScriptedSaveFileChooser.h"
#include "support/TempRoot.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCursor>
#include <QLabel>
#include <QLayout>
#include <QMessageBox>
#include <QTest>
#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

// A screen over fixed memos with the month computed when the test says so; its motions run
// on a manual clock.
class OverviewScreen {
public:
    explicit OverviewScreen(QList<MemoEntry> entries, ScriptedSaveFileChooser *chooser = nullptr)
    {
        MonthOverviewModel::Services services;
        services.entries = [entries] { return entries; };
        services.executor = &executor;
        services.today = [] { return QDate(2026, 3, 17); };
        services.selectMemo = [this](const QDate &day, int seqNumber) { chosen.append({day, seqNumber}); };
        services.saveChooser = chooser;
        view = std::make_unique<MonthOverviewView>(std::move(services));
        view->resize(760, 900);
        // Away from the pointer, so no row starts a hover of its own.
        QCursor::setPos(5000, 5000);
        view->show();
    }

    void compute()
    {
        executor.runAll();
        QTRY_VERIFY(view->model().overview().has_value());
    }

    template <typename T = QAbstractButton>
    T *find(const QString &name) const
    {
        return view->findChild<T *>(name);
    }

    void click(const QString &name)
    {
        auto *button = find(name);
        ASSERT_TRUE(button) << name.toStdString();
        button->click();
    }

    // The clock moves on, then the layouts it asked for are done, nested ones included.
    void advance(std::chrono::milliseconds by)
    {
        clock.advance(by);
        for (int round = 0; round < 3; ++round) {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            QCoreApplication::processEvents();
        }
    }

    // Every motion ends and what it folded away is gone.
    void endMotions()
    {
        advance(1s);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    ManualAnimationClock clock;
    HeldExecutor executor;
    QList<std::pair<QDate, int>> chosen;
    std::unique_ptr<MonthOverviewView> view;
};

QList<MemoEntry> threadMemos(int threads)
{
    QList<MemoEntry> entries;
    for (int i = 0; i < threads; ++i) {
        const QString tag = QStringLiteral("t%1").arg(i, 2, 10, QLatin1Char('0'));
        entries.append(overviewEntry(QDate(2026, 3, 10), 2 * i + 2, "十日 " + tag, {tag}));
        entries.append(overviewEntry(QDate(2026, 3, 3), 2 * i + 1, "三日 " + tag, {tag}));
    }
    return entries;
}

} // namespace

TEST(MonthOverviewView, ShowsComputingThenAnEmptyMonthWithoutExport)
{
    OverviewScreen screen({});
    EXPECT_EQ(screen.find<QLabel>("computing")->text(), "正在统计…");
    EXPECT_TRUE(screen.find<DSSpinner>("computingSpinner")->isTurning());
    EXPECT_FALSE(screen.find("exportMonth")->isEnabled());
    screen.compute();
    EXPECT_FALSE(screen.find<QLabel>("computing"));
    EXPECT_FALSE(screen.clock.isAnimating()) << "the computed month runs nothing";
    ASSERT_TRUE(screen.find<QWidget>("emptyMonth"));
    EXPECT_FALSE(screen.find("exportMonth")->isEnabled());
    EXPECT_EQ(screen.find<QLabel>("monthTitle")->text(), "2026 年 3 月");
}

TEST(MonthOverviewView, StatsCardShowsAudioOnlyWhenThereIsSome)
{
    const struct {
        QStringList attachments;
        int items;
    } cases[] = {{{"a.pdf"}, 4}, {{"a.pdf", "b.m4a"}, 5}};
    for (const auto &c : cases) {
        OverviewScreen screen({overviewEntry(QDate(2026, 3, 2), 1, "有附件", {}, "09:00", c.attachments)});
        screen.compute();
        EXPECT_EQ(screen.find<QWidget>("statsCard")->findChildren<QWidget *>("statItem").size(), c.items);
        EXPECT_TRUE(screen.find("exportMonth")->isEnabled());
    }
}

TEST(MonthOverviewView, ListsFifteenThreadsAndOpensOneAtATime)
{
    OverviewScreen screen(threadMemos(16));
    screen.compute();
    EXPECT_TRUE(screen.find("threadRow:t14"));
    EXPECT_FALSE(screen.find("threadRow:t15")) << "at most 15 threads";

    screen.click("threadRow:t00");
    EXPECT_TRUE(screen.find("threadEntry:10-2"));
    screen.click("threadRow:t01");
    screen.endMotions();
    EXPECT_FALSE(screen.find("threadEntry:10-2")) << "opening a thread closes the other";
    screen.click("threadEntry:3-3");
    EXPECT_EQ(screen.chosen, (QList<std::pair<QDate, int>>{{QDate(2026, 3, 3), 3}}));
    screen.click("threadRow:t01");
    screen.endMotions();
    EXPECT_FALSE(screen.find("threadEntry:3-3"));
}

TEST(MonthOverviewView, ReviewListAndSummary)
{
    OverviewScreen screen({overviewEntry(QDate(2026, 3, 7), 4, "2026-03-05 开会", {}, "10:30"),
                           overviewEntry(QDate(2026, 3, 2), 1, "平常的一天")});
    screen.compute();
    EXPECT_EQ(screen.find<QLabel>("anomalyCount")->text(), "1");
    EXPECT_FALSE(screen.find("anomaly:4")) << "folded until asked";
    screen.click("anomaliesHeader");
    screen.endMotions();
    screen.click("anomaly:4");
    EXPECT_EQ(screen.chosen, (QList<std::pair<QDate, int>>{{QDate(2026, 3, 7), 4}}));

    screen.click("composeSummary");
    EXPECT_EQ(screen.find<QLabel>("summarySentence")->text(), "2 天、2 条笔记，没有形成连续标签脉络。");
    EXPECT_FALSE(screen.find("composeSummary"));
    screen.click("previousMonth");
    EXPECT_EQ(screen.find<QLabel>("monthTitle")->text(), "2026 年 2 月");
    EXPECT_TRUE(screen.find<QLabel>("computing"));
}

TEST(MonthOverviewView, AFailedExportShowsAnAlertThatGoesWithOk)
{
    const TempRoot root;
    ScriptedSaveFileChooser chooser;
    chooser.answer = root.path() + "/missing-folder/Zavelo_2026-03.md";
    OverviewScreen screen({overviewEntry(QDate(2026, 3, 2), 1, "要导出的")}, &chooser);
    screen.compute();
    screen.click("exportMonth");
    screen.executor.runAll();
    QMessageBox *alert = nullptr;
    QTRY_VERIFY((alert = screen.view->findChild<QMessageBox *>("exportFailure")));
    EXPECT_EQ(alert->windowTitle(), "导出失败");
    EXPECT_TRUE(alert->text().startsWith("写入失败：")) << alert->text().toStdString();
    ASSERT_EQ(alert->buttons().size(), 1);
    EXPECT_EQ(alert->buttons().first()->text(), "好");
    alert->buttons().first()->click();
    EXPECT_FALSE(screen.view->model().exportError());
}

TEST(MonthOverviewView, EveryShowStartsAtTheCurrentMonth)
{
    OverviewScreen screen({});
    screen.compute();
    screen.click("previousMonth");
    screen.click("previousMonth");
    screen.view->hide();
    screen.view->show();
    EXPECT_EQ(screen.find<QLabel>("monthTitle")->text(), "2026 年 3 月");
}

TEST(MonthOverviewView, ThreadsAndTheReviewListUnfoldAlongTheExpandAnimation)
{
    OverviewScreen screen(threadMemos(2) + QList{overviewEntry(QDate(2026, 3, 7), 9, "2026-03-05 开会", {}, "10:30")});
    screen.compute();
    const qreal half = DS::Anims::expand().curve.valueForProgress(0.5);
    const auto foldOf = [&screen](const QString &rowName) {
        QWidget *row = screen.find<QWidget>(rowName);
        return row ? qobject_cast<DSUnfoldBox *>(row->parentWidget()->parentWidget()) : nullptr;
    };

    screen.click("threadRow:t00");
    DSUnfoldBox *opening = foldOf("threadEntry:10-2");
    ASSERT_NE(opening, nullptr);
    screen.advance(75ms);
    const int full = opening->content()->height();
    EXPECT_EQ(opening->height(), qRound(full * half));
    // Its first memo is uncovered already and opens where it stays.
    QWidget *first = opening->content()->layout()->itemAt(0)->widget();
    ASSERT_LT(first->geometry().bottom(), opening->height());
    QTest::mouseClick(screen.view->windowHandle(), Qt::LeftButton, {},
                      first->mapTo(screen.view.get(), QPoint(20, first->height() / 2)));
    ASSERT_EQ(screen.chosen.size(), 1);
    const auto [day, seqNumber] = screen.chosen.first();
    EXPECT_EQ(first->objectName(), QStringLiteral("threadEntry:%1-%2").arg(day.day()).arg(seqNumber));
    screen.advance(75ms);
    EXPECT_EQ(opening->height(), full);
    EXPECT_FALSE(screen.clock.isAnimating());

    // Opening the other folds this one away, rows and all, once the fold has ended.
    screen.click("threadRow:t01");
    DSUnfoldBox *closing = foldOf("threadEntry:10-2");
    ASSERT_NE(closing, nullptr);
    screen.advance(75ms);
    EXPECT_EQ(closing->height(), full - qRound(full * half));
    EXPECT_EQ(foldOf("threadEntry:3-3")->height(), qRound(full * half));
    screen.endMotions();
    EXPECT_FALSE(screen.find("threadEntry:10-2"));
    EXPECT_FALSE(screen.clock.isAnimating());

    screen.click("anomaliesHeader");
    DSUnfoldBox *review = foldOf("anomaly:9");
    ASSERT_NE(review, nullptr);
    screen.advance(75ms);
    EXPECT_GT(review->height(), 0);
    EXPECT_LT(review->height(), review->content()->height());
    screen.endMotions();
    EXPECT_EQ(review->height(), review->content()->height());
    screen.click("anomaliesHeader");
    screen.endMotions();
    EXPECT_FALSE(screen.find("anomaly:9"));
    EXPECT_FALSE(screen.clock.isAnimating());
}
