/*
 * Drives the window's controller without a window and checks which detail it shows, what it asks
 * of the view model and which notifications it posts. The fixture replaces its services: the view
 * model records its calls, date index refreshes and disk checks return futures the test finishes
 * itself, and time moves when the manual clock is advanced. A test can thus stop between the start
 * of a job and its result and look at the state there. The last test gives the controller no view
 * model and empty service functions.
 */
#include "Window/MainWindowController.h"
#include "Core/Extensions/NotificationNames.h"
#include "Core/MemoRowKey.h"
#include "FutureKit.h"
#include "NotificationRecorder.h"
#include "RecordingViewModel.h"
#include "support/ManualScheduler.h"

#include <QDateTime>
#include <QSignalSpy>
#include <QTimeZone>
#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

using Detail = MainWindowController::Detail;

// The services hold pointers and lambdas into the fixture, so the controller is declared after the
// members they use: it is built last and destroyed first.
class MainWindowControllerTest : public ::testing::Test {
protected:
    MainWindowControllerTest()
        : controller(MainWindowController::Services{
              &viewModel,
              [this] {
                  // The list keeps one handle for each request, in order, so its size counts the
                  // refreshes started. Handles share their promise, so finishing the one in the
                  // list completes the future returned here.
                  dateIndexRefreshes.append(HeldFuture<void>());
                  return dateIndexRefreshes.last().future();
              },
              [this] {
                  diskChecks.append(HeldFuture<bool>());
                  return diskChecks.last().future();
              },
              clock.scheduler()})
    {
    }

    // One digit for each detail page, 1 when shown: with the trash open this gives "0100", and
    // with the day feed "0000".
    QString flags() const
    {
        return QStringLiteral("%1%2%3%4")
            .arg(controller.isShown(Detail::feishuLog))
            .arg(controller.isShown(Detail::trash))
            .arg(controller.isShown(Detail::overview))
            .arg(controller.isShown(Detail::dedaoLibrary));
    }

    ManualScheduler clock;
    RecordingViewModel viewModel;
    QList<HeldFuture<void>> dateIndexRefreshes;
    QList<HeldFuture<bool>> diskChecks;
    MainWindowController controller;
};

TEST_F(MainWindowControllerTest, DetailFlagsFollowTheSidebarTheOverviewAndThePalette)
{
    const QDate day(2024, 5, 6);
    SearchIndex::SearchResult hit;
    hit.date = day;
    const struct {
        const char *label;
        Detail openedFirst;
        std::function<void(MainWindowController &)> event;
        // The digits stand in the order in which flags() asks for the pages.
        const char *flagsAfter; // bot log, trash, overview, notes library
        Detail shown;
        // The one view model call expected, or null when the event must load nothing.
        const char *call;
    } cases[] = {
        {"sidebar opens the trash", Detail::overview, [](auto &c) { c.openDetail(Detail::trash); }, "0100", Detail::trash, nullptr},
        {"date chosen with the trash open", Detail::trash, [&](auto &c) { c.selectDate(day); }, "0000", Detail::dayFeed, "loadDay 2024-05-06"},
        {"tag clicked with the bot log open", Detail::feishuLog, [](auto &c) { c.clickTag(QStringLiteral("旅行")); }, "0000", Detail::dayFeed, "loadMemosWithTag 旅行"},
        {"overview memo keeps the notes library", Detail::dedaoLibrary, [&](auto &c) { c.selectMemoInOverview(day, 3); }, "0001", Detail::dedaoLibrary, "loadDay 2024-05-06"},
        {"overview memo closes the overview", Detail::overview, [&](auto &c) { c.selectMemoInOverview(day, 3); }, "0000", Detail::dayFeed, "loadDay 2024-05-06"},
        {"palette pick keeps the bot log", Detail::feishuLog, [&](auto &c) { c.pickSearchResult(hit); }, "1000", Detail::feishuLog, "loadDay 2024-05-06"},
        {"palette tag jump closes the notes library", Detail::dedaoLibrary, [](auto &c) { c.jumpToTag(QStringLiteral("读书")); }, "0000", Detail::dayFeed, "loadMemosWithTag 读书"},
    };
    for (const auto &c : cases) {
        // The controller is shared by the cases; opening the starting page first makes each
        // independent of the one before. The calls are cleared before that, so a load made by
        // openDetail() would show up too.
        viewModel.calls.clear();
        controller.openDetail(c.openedFirst);
        c.event(controller);
        EXPECT_EQ(flags(), QString::fromLatin1(c.flagsAfter)) << c.label;
        EXPECT_EQ(controller.detail(), c.shown) << c.label;
        EXPECT_EQ(viewModel.calls, c.call ? QStringList{QString::fromUtf8(c.call)} : QStringList()) << c.label;
    }
}

// A memo chosen in the overview or in the palette: the feed shows its day and is brought to it.
TEST_F(MainWindowControllerTest, OverviewSelectionAndPalettePickSetTheRowKey)
{
    const QDate day(2024, 5, 6);
    controller.selectMemoInOverview(day, 7);
    ASSERT_TRUE(controller.targetMemoKey().has_value());
    const QString key = *controller.targetMemoKey();
    // The key is the start of the day in seconds since 2001-01-01 UTC, an underscore and the
    // memo's number. The day starts at local midnight, so the seconds depend on the time zone; in
    // UTC the key here is 736646400.0_7.
    const QString seconds = key.section(QLatin1Char('_'), 0, 0);
    EXPECT_EQ(key.section(QLatin1Char('_'), 1), QStringLiteral("7"));
    EXPECT_TRUE(seconds.endsWith(QStringLiteral(".0"))) << key.toStdString();
    const QDateTime reference(QDate(2001, 1, 1), QTime(0, 0), QTimeZone::utc());
    EXPECT_EQ(seconds.toDouble(), double(reference.secsTo(day.startOfDay())));

    SearchIndex::SearchResult hit;
    hit.date = QDate(2024, 5, 7);
    hit.seqNumber = 12;
    controller.pickSearchResult(hit);
    EXPECT_EQ(controller.targetMemoKey(), MemoRowKey::make(hit.date, 12));
}

// Opening by notification, closing, toggling and a tag jump give true, false, true, false. The
// second close finds the palette closed already and posts nothing.
TEST_F(MainWindowControllerTest, EveryChangeOfThePaletteFlagIsAnnounced)
{
    NotificationRecorder posted({NotificationNames::spotlightVisibilityChanged});
    controller.openDetail(Detail::trash);
    NotificationCenter::shared().post(NotificationNames::showSpotlight);
    EXPECT_TRUE(controller.isSpotlightShown());
    controller.closeSpotlight();
    controller.closeSpotlight();
    controller.toggleSpotlight();
    controller.jumpToTag(QStringLiteral("x"));

    QList<bool> visible;
    for (const Notification &n : posted.notifications)
        visible.append(n.userInfo.value(QStringLiteral("visible")).toBool());
    EXPECT_EQ(visible, (QList<bool>{true, false, true, false}));
}

// The saves come at 0, 300 and 600 ms, and each restarts the wait, so the refresh is due at 1500
// ms: at 1499 there is still the one from windowShown(), a millisecond later the second.
TEST_F(MainWindowControllerTest, ABurstOfSavesRefreshesTheDateIndexOnce900MillisecondsAfterTheLast)
{
    QSignalSpy trigger(&controller, &MainWindowController::refreshTriggerChanged);
    controller.windowShown();
    ASSERT_EQ(dateIndexRefreshes.size(), 1);
    // A save while the first refresh runs finds no hook yet.
    EXPECT_FALSE(viewModel.savedHook);
    // The save hook is installed when the first refresh ends.
    dateIndexRefreshes[0].finish();
    ASSERT_TRUE(viewModel.savedHook);

    viewModel.savedHook();
    clock.advance(300ms);
    viewModel.savedHook();
    clock.advance(300ms);
    viewModel.savedHook();
    clock.advance(899ms);
    EXPECT_EQ(dateIndexRefreshes.size(), 1);
    clock.advance(1ms);
    ASSERT_EQ(dateIndexRefreshes.size(), 2);
    // Starting the refresh announces nothing; the trigger rises when the refresh ends. The first
    // refresh did not raise it either.
    EXPECT_EQ(trigger.size(), 0);
    dateIndexRefreshes[1].finish();
    EXPECT_EQ(controller.refreshTrigger(), 1);
    EXPECT_EQ(trigger.size(), 1);
}

// Both events reload the timeline at once and start a disk check. When the check reports a change,
// a second reload marked external follows, along with one post for the sidebar's tags.
TEST_F(MainWindowControllerTest, ActivationAndOutsideWritesReloadAndAnnounceOnlyRealDiskChanges)
{
    NotificationRecorder posted({NotificationNames::refreshSidebarTags});
    const struct {
        const char *label;
        bool external;
        bool diskChanged;
        QStringList calls;
        int posts;
    } cases[] = {
        {"activation, nothing changed", false, false, {"refreshCurrentTimeline own"}, 0},
        {"activation, files changed", false, true, {"refreshCurrentTimeline own", "refreshCurrentTimeline external"}, 1},
        {"outside write, nothing changed", true, false, {"refreshCurrentTimeline external"}, 0},
        {"outside write, files changed", true, true,
         {"refreshCurrentTimeline external", "refreshCurrentTimeline external"}, 1},
    };
    for (const auto &c : cases) {
        viewModel.calls.clear();
        posted.notifications.clear();
        const qsizetype refreshesBefore = dateIndexRefreshes.size();
        if (c.external)
            NotificationCenter::shared().post(NotificationNames::externalMemoWritten);
        else
            controller.windowActivated();
        // The date index is refreshed whatever the disk check says. These refreshes stay
        // unfinished, so the calls and posts below do not depend on them.
        EXPECT_EQ(dateIndexRefreshes.size(), refreshesBefore + 1) << c.label;
        diskChecks.last().finish(c.diskChanged);
        EXPECT_EQ(viewModel.calls, c.calls) << c.label;
        EXPECT_EQ(posted.notifications.size(), c.posts) << c.label;
    }
}

// The second deletion at 6 s moves the expiry from 10 s to 16 s: at 15 s it is still pending, at
// 16 s both it and the toast are gone.
TEST_F(MainWindowControllerTest, UndoToastExpiresAfterTenSecondsAndANewDeletionRestartsIt)
{
    const WindowViewModel::PendingUndoDelete first{QUuid::createUuid(), QStringLiteral("已删除 1 条")};
    const WindowViewModel::PendingUndoDelete second{QUuid::createUuid(), QStringLiteral("已删除 2 条")};
    viewModel.setPending(first);
    EXPECT_EQ(controller.undoToast(), first);
    clock.advance(6s);
    viewModel.setPending(second);
    EXPECT_EQ(controller.undoToast(), second);
    clock.advance(9s);
    EXPECT_EQ(viewModel.pending, second);
    clock.advance(1s);
    EXPECT_FALSE(viewModel.pending.has_value());
    EXPECT_FALSE(controller.undoToast().has_value());

    // Cleared by the view model itself: the toast goes and no expiry stays behind.
    viewModel.setPending(first);
    viewModel.setPending(std::nullopt);
    EXPECT_EQ(clock.pendingCount(), 0);

    viewModel.setPending(first);
    // undo() passes the request on and leaves the toast alone; the toast goes when the view model
    // clears its pending deletion.
    controller.undo();
    EXPECT_EQ(viewModel.calls.last(), QStringLiteral("undoDelete"));
    EXPECT_EQ(controller.undoToast(), first);
}

// With a null view model and empty functions these calls must neither crash nor wait for a result.
// The whole sequence raises the refresh trigger once, counted after the 900 ms that follow a save.
TEST(MainWindowControllerWithoutServicesTest, WorksBeforeTheViewModelAndDateIndexExist)
{
    ManualScheduler clock;
    MainWindowController controller(MainWindowController::Services{nullptr, {}, {}, clock.scheduler()});
    QSignalSpy trigger(&controller, &MainWindowController::refreshTriggerChanged);
    controller.windowShown();
    controller.windowActivated();
    controller.selectDate(QDate(2024, 1, 1));
    controller.memoFilesSaved();
    clock.advance(900ms);
    EXPECT_EQ(trigger.size(), 1);
    EXPECT_EQ(controller.detail(), Detail::dayFeed);
}

} // namespace
