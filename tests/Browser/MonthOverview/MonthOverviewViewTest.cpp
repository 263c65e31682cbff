#include "Browser/MonthOverview/MonthOverviewView.h"
#include "DesignSystem/DSAnimation.h"
#include "DesignSystem/DSSpinner.h"
#include "DesignSystem/DSTransitionOverlay.h"
#include "OverviewEntries.h"
#include "support/HeldExecutor.h"
#include "support/ManualAnimationClock.h"
#include "support/ScriptedSaveFileChooser.h"
#include "support/SelfTurningButtons.h"
#include "support/TempRoot.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCursor>
#include <QLabel>
#include <QLayout>
#include <QMessageBox>
#include <QScrollBar>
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

    // The shown widget of that name: rows kept aside for reuse are hidden.
    template <typename T = QAbstractButton>
    T *find(const QString &name) const
    {
        for (T *widget : view->findChildren<T *>(name))
            if (widget->isVisibleTo(view.get()))
                return widget;
        return nullptr;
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
    QWidget *empty = screen.find<QWidget>("emptyMonth");
    ASSERT_TRUE(empty);
    EXPECT_FALSE(screen.find("exportMonth")->isEnabled());
    EXPECT_EQ(screen.find<QLabel>("monthTitle")->text(), "2026 年 3 月");

    // The moon stands in the middle, over the title and the hint centred below it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    const QList<QLabel *> stack = empty->findChildren<QLabel *>(QString(), Qt::FindDirectChildrenOnly);
    ASSERT_EQ(stack.size(), 3);
    EXPECT_EQ(stack.at(1)->text(), "2026 年 3 月 还没有笔记");
    const int middle = empty->width() / 2;
    EXPECT_EQ(stack.at(0)->size(), QSize(36, 36));
    for (QLabel *label : stack)
        EXPECT_NEAR(label->geometry().center().x(), middle, 1) << label->text().toStdString();
    for (QLabel *text : {stack.at(1), stack.at(2)})
        EXPECT_TRUE(text->alignment() & Qt::AlignHCenter) << text->text().toStdString();
    EXPECT_LT(stack.at(0)->geometry().bottom(), stack.at(1)->geometry().top());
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
    EXPECT_EQ(alert->text(), "导出失败");
    EXPECT_TRUE(alert->informativeText().startsWith("写入失败：")) << alert->informativeText().toStdString();
    ASSERT_EQ(alert->buttons().size(), 1);
    EXPECT_EQ(alert->buttons().first()->text(), "好");
    alert->buttons().first()->click();
    EXPECT_FALSE(screen.view->model().exportError());
}

// "导出本月" turns off while its export runs, its row built anew: pressed by mouse and Space,
// the letters, blanks and Returns typed meanwhile fold, unfold and export nothing (no Space
// reaches the "值得复查" header), the focus stays in its place and Tab goes on from there;
// the export ended, the focus is on the button again. The month buttons, whose rows are
// built anew too, keep the focus on themselves.
TEST(MonthOverviewView, EveryButtonThatTurnsItselfOffKeepsTheFocusInItsPlace)
{
    using SelfTurningButtons::Row;
    using Way = ButtonPress::Way;
    const TempRoot root;
    ScriptedSaveFileChooser chooser;
    chooser.answer = root.path() + "/Zavelo_2026-03.md";
    std::unique_ptr<OverviewScreen> screen;
    const auto open = [&] {
        screen.reset();
        screen = std::make_unique<OverviewScreen>(
            QList<MemoEntry>{overviewEntry(QDate(2026, 3, 7), 4, "2026-03-05 开会", {}, "10:30"),
                             overviewEntry(QDate(2026, 3, 2), 1, "要导出的")},
            &chooser);
        screen->view->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(screen->view.get()));
        screen->compute();
    };
    const auto state = [&] {
        MonthOverviewModel &model = screen->view->model();
        return (model.monthTitle() + QLatin1Char('|') + (model.showAnomalies() ? "review|" : "|")
                + model.expandedThread().value_or(QString()) + QLatin1Char('|') + model.summary().value_or(QString())
                + QLatin1Char('|') + QString::number(chooser.requests.size()) + QLatin1Char('|')
                + QString::number(screen->chosen.size()))
            .toStdString();
    };
    const Row exportRow{.what = "导出本月",
                        .open =
                            [&] {
                                open();
                                return screen->find("exportMonth");
                            },
                        .steps = {[&] {
                            while (screen->view->model().isExporting()) {
                                screen->executor.runAll();
                                QCoreApplication::processEvents();
                            }
                        }},
                        .backOn = [&]() -> QWidget * { return screen->find("exportMonth"); }};
    SelfTurningButtons::check(exportRow, state);

    for (const char *name : {"previousMonth", "nextMonth", "currentMonth"}) {
        for (const Way way : {Way::mouse, Way::space, Way::returnKey}) {
            SCOPED_TRACE(std::string(name) + " by " + SelfTurningButtons::wayName(way));
            open();
            screen->click("previousMonth");
            screen->compute();
            QAbstractButton *button = screen->find(name);
            ASSERT_TRUE(button);
            button->setFocus(Qt::TabFocusReason);
            ButtonPress::press(*button, way);
            EXPECT_EQ(QApplication::focusWidget(), screen->find(name));
        }
    }
}

// Leaving the screen and coming back starts a new visit: the current month, nothing
// unfolded, no summary, seen from the top; within a visit the folds follow the month.
TEST(MonthOverviewView, EveryShowStartsAfreshAtTheCurrentMonth)
{
    QList<MemoEntry> entries = threadMemos(16);
    for (int i = 0; i < 12; ++i)
        entries.append(overviewEntry(QDate(2026, 3, 1 + i), 40 + i, "2025-01-01 旧事"));
    entries.append(overviewEntry(QDate(2026, 2, 3), 1, "二月 t00", {"t00"}));
    entries.append(overviewEntry(QDate(2026, 2, 4), 2, "二月 t00", {"t00"}));
    OverviewScreen screen(entries);
    screen.compute();
    screen.click("threadRow:t00");
    screen.click("anomaliesHeader");
    screen.endMotions();
    screen.click("previousMonth");
    screen.compute();
    screen.click("nextMonth");
    screen.compute();
    ASSERT_TRUE(screen.find("threadEntry:10-2")) << "paging keeps the unfolded thread";
    ASSERT_TRUE(screen.view->model().showAnomalies());
    VirtualRowArea *overviewArea = screen.view->area();
    overviewArea->scrollToRow(overviewArea->heights().count() - 1, VirtualRowArea::Alignment::bottom);
    screen.click("composeSummary");
    ASSERT_TRUE(screen.find<QLabel>("summarySentence"));
    ASSERT_GT(overviewArea->verticalScrollBar()->value(), 0);

    screen.view->hide();
    screen.view->show();
    EXPECT_EQ(screen.find<QLabel>("monthTitle")->text(), "2026 年 3 月");
    EXPECT_TRUE(screen.find<QLabel>("computing"));
    screen.compute();
    screen.endMotions();
    EXPECT_EQ(overviewArea->verticalScrollBar()->value(), 0);
    EXPECT_TRUE(screen.find("threadRow:t00"));
    EXPECT_FALSE(screen.view->model().expandedThread());
    EXPECT_FALSE(screen.find("threadEntry:10-2")) << "the thread shows folded";
    EXPECT_FALSE(screen.view->model().showAnomalies());
    overviewArea->scrollToRow(overviewArea->heights().count() - 1, VirtualRowArea::Alignment::bottom);
    EXPECT_FALSE(screen.find("anomaly:40")) << "the review list shows folded";
    EXPECT_TRUE(screen.find("composeSummary"));
    EXPECT_FALSE(screen.find<QLabel>("summarySentence"));

    overviewArea->scrollToRow(0, VirtualRowArea::Alignment::top);
    screen.click("previousMonth");
    screen.view->hide();
    screen.view->show();
    EXPECT_EQ(screen.find<QLabel>("monthTitle")->text(), "2026 年 3 月");
}

// Three thousand memos worth a review: unfolding them makes widgets only for the rows near
// the visible area, and the export's state touches the navigator alone.
TEST(MonthOverviewView, ManyReviewRowsAreBuiltOnlyNearTheVisibleArea)
{
    QList<MemoEntry> entries;
    for (int i = 0; i < 3000; ++i)
        entries.append(overviewEntry(QDate(2026, 3, 1 + i % 28), 1 + i / 28, "2025-01-01 旧事"));
    OverviewScreen screen(entries);
    screen.compute();
    EXPECT_EQ(screen.find<QLabel>("anomalyCount")->text(), "3000");
    screen.click("anomaliesHeader");
    const auto shownReviews = [&] {
        int count = 0;
        for (const QAbstractButton *row : screen.view->findChildren<QAbstractButton *>())
            if (row->objectName().startsWith("anomaly:") && row->isVisibleTo(screen.view.get()))
                ++count;
        return count;
    };
    EXPECT_GT(shownReviews(), 0);
    EXPECT_LT(shownReviews(), 100);
    EXPECT_LT(screen.view->area()->liveWidgetCount(), 100);

    screen.view->area()->scrollToRow(screen.view->area()->heights().count() - 1, VirtualRowArea::Alignment::bottom);
    EXPECT_TRUE(screen.find("composeSummary"));
    EXPECT_LT(screen.view->area()->liveWidgetCount(), 150);

    screen.view->area()->scrollToRow(0, VirtualRowArea::Alignment::top);
    QWidget *stats = screen.find<QWidget>("statsCard");
    ASSERT_TRUE(stats);
    screen.click("exportMonth");
    EXPECT_EQ(screen.find<QWidget>("statsCard"), stats);
    EXPECT_FALSE(screen.find("exportMonth")->isEnabled()) << "the navigator shows the export running";
}

// A thread's memos and the review list come in with the area's fade when they unfold and go
// with it when they fold; the rows themselves are in place at once and take the click.
TEST(MonthOverviewView, UnfoldedRowsFadeInAndFoldedRowsFadeOut)
{
    OverviewScreen screen(threadMemos(2) + QList{overviewEntry(QDate(2026, 3, 7), 9, "2026-03-05 开会", {}, "10:30")});
    screen.compute();
    VirtualRowArea *overviewArea = screen.view->area();
    EXPECT_EQ(overviewArea->enteringRows(), nullptr) << "the computed month shows at once";
    const qreal fadeHalfway = DS::Anims::contentFade().curve.valueForProgress(0.5);

    screen.click("threadRow:t00");
    QPointer<DSTransitionOverlay> entering = overviewArea->enteringRows();
    ASSERT_TRUE(entering);
    EXPECT_EQ(entering->pieceCount(), 2) << "the thread's two memos";
    screen.advance(125ms);
    EXPECT_NEAR(entering->pieceOpacity(0), fadeHalfway, 1e-9);
    QAbstractButton *first = screen.find("threadEntry:10-2");
    ASSERT_TRUE(first);
    first->click();
    ASSERT_EQ(screen.chosen.size(), 1);
    EXPECT_EQ(screen.chosen.first(), std::make_pair(QDate(2026, 3, 10), 2));
    screen.endMotions();
    EXPECT_TRUE(entering.isNull());

    // Opening the other thread: this one's memos go as the other's come.
    screen.click("threadRow:t01");
    EXPECT_FALSE(screen.find("threadEntry:10-2"));
    QPointer<DSTransitionOverlay> leaving = overviewArea->leavingRows();
    ASSERT_TRUE(leaving);
    EXPECT_EQ(leaving->pieceCount(), 2);
    ASSERT_TRUE(overviewArea->enteringRows());
    EXPECT_EQ(overviewArea->enteringRows()->pieceCount(), 2);
    screen.endMotions();
    EXPECT_TRUE(leaving.isNull());
    EXPECT_FALSE(screen.clock.isAnimating());

    screen.click("anomaliesHeader");
    ASSERT_TRUE(overviewArea->enteringRows());
    EXPECT_EQ(overviewArea->enteringRows()->pieceCount(), 1);
    EXPECT_TRUE(screen.find("anomaly:9"));
    screen.endMotions();
    screen.click("anomaliesHeader");
    EXPECT_FALSE(screen.find("anomaly:9"));
    ASSERT_TRUE(overviewArea->leavingRows());
    screen.endMotions();
    EXPECT_FALSE(screen.clock.isAnimating());
}

// While a thread unfolds, the other opens or it folds, the rows that stay stand in their new
// places at once, and what comes or goes passes under them: every frame on the way shows them
// as the last one does, with no picture of another row over them.
TEST(MonthOverviewView, RowsComingAndGoingNeverDrawOverTheRowsThatStay)
{
    OverviewScreen screen(threadMemos(3));
    screen.compute();
    QWidget *viewport = screen.view->area()->viewport();
    const QString threads[] = {QStringLiteral("threadRow:t00"), QStringLiteral("threadRow:t01"),
                               QStringLiteral("threadRow:t02")};
    // Each thread row's place in the list, and what the list shows there now.
    const auto rowsShown = [&] {
        const QImage frame = viewport->grab().toImage();
        QList<std::pair<QRect, QImage>> rows;
        for (const QString &name : threads) {
            QWidget *row = screen.find<QWidget>(name)->parentWidget();
            rows.append({row->geometry(), frame.copy(row->geometry())});
        }
        return rows;
    };
    // t00 unfolds; t01 unfolds as t00 folds; t01 folds.
    for (const char *step : {"threadRow:t00", "threadRow:t01", "threadRow:t01"}) {
        SCOPED_TRACE(step);
        screen.click(QString::fromLatin1(step));
        ASSERT_TRUE(screen.view->area()->enteringRows() || screen.view->area()->leavingRows());
        QList<QList<std::pair<QRect, QImage>>> onTheWay;
        for (int frame = 0; frame < 6; ++frame) {
            screen.advance(30ms);
            onTheWay.append(rowsShown());
        }
        screen.endMotions();
        const QList<std::pair<QRect, QImage>> settled = rowsShown();
        for (int frame = 0; frame < onTheWay.size(); ++frame) {
            for (int row = 0; row < settled.size(); ++row) {
                EXPECT_EQ(onTheWay.at(frame).at(row).first, settled.at(row).first) << "frame " << frame;
                EXPECT_TRUE(onTheWay.at(frame).at(row).second == settled.at(row).second)
                    << threads[row].toStdString() << " at frame " << frame;
            }
        }
    }
}
