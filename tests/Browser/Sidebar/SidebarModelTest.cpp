/*
 * Runs a sidebar model over a day view model on temporary storage and a window controller whose
 * separate view model records the loads it is asked for. A click changes the selection at once,
 * but the window's reaction is queued, so tests run the event loop before they look for it. Tag
 * lists come from a counted fetch on an executor run by hand, while pinned tags and the log entry
 * setting live in user defaults. Some tests enter through the shared notification centre instead
 * of a click.
 */
#include "Browser/Sidebar/SidebarModel.h"
#include "Core/Extensions/NotificationCenter.h"
#include "Core/Extensions/NotificationNames.h"
#include "Core/Extensions/UserDefaults.h"
#include "Window/NotificationRecorder.h"
#include "Window/RecordingViewModel.h"
#include "support/DayViewModelFixture.h"
#include "support/PrivateUserDefaults.h"

#include <QDateTime>
#include <QFile>
#include <QSignalSpy>

namespace {

// A sidebar over a real day view model on a temporary root, talking to a real window
// controller whose own view model records the loads the window starts.
class SidebarModelTest : public DayViewModelTest {
public:
    // Declared before the controller, which is given its address and is destroyed first.
    RecordingViewModel window;
    MainWindowController controller{MainWindowController::Services{&window, {}, {}, {}}};
    EntryDateIndex dateIndex{dayStore};
    // Holds the tag fetches until runAll, so a test decides when they happen.
    ManualExecutor tagExecutor;
    int fetches = 0;
    SidebarTagLists served;

    SidebarModelTest()
    {
        usePrivateUserDefaults();
        UserDefaults::standard()->remove(SidebarModel::pinnedTagsKey);
        UserDefaults::standard()->remove(SidebarModel::showLogEntryKey);
        served.allTags = {{"读书", 2, "2025-03-14:000001"}, {"工作/周报", 1, "2025-03-13:000001"}};
    }

    std::unique_ptr<SidebarModel> makeSidebar()
    {
        SidebarModel::Services services;
        services.controller = &controller;
        // The sidebar gets the fixture's model, not the window's. A tag load therefore shows in
        // window.calls, while the all-memos load of a header shows in model.
        services.viewModel = model.get();
        services.dateIndex = &dateIndex;
        // Returns a copy of the lists as they stand at the call, and the counter tells how often
        // the tags were reloaded.
        services.fetchTags = [this] {
            ++fetches;
            return served;
        };
        services.executor = &tagExecutor;
        services.today = [] { return today; };
        return std::make_unique<SidebarModel>(services);
    }

    // Initialized after the members above, because makeSidebar hands out their addresses, and
    // destroyed before them.
    std::unique_ptr<SidebarModel> sidebar = makeSidebar();

    // Lets queued reactions and finished loads land.
    void settleAll()
    {
        // Queued reactions go first because they can start fetches and loads. Those are then
        // finished, and the last pass delivers what they queued in turn.
        QCoreApplication::processEvents();
        tagExecutor.runAll();
        settle();
        QCoreApplication::processEvents();
    }
};

} // namespace

TEST_F(SidebarModelTest, HeadersLoadAllMemosAndClearTheSelectionWhileThePinnedHeaderOnlyToggles)
{
    for (SidebarModel::Group header :
         {SidebarModel::Group::allNotes, SidebarModel::Group::calendar, SidebarModel::Group::allTags}) {
        // Each round starts with a selected tag and the trash open, so the header click has
        // something to clear and a detail to leave.
        sidebar->clickTag("读书");
        controller.openDetail(MainWindowController::Detail::trash);
        settleAll();
        // The groups need not start in the same state, so the check is that the click flips it.
        const bool wasOpen = sidebar->isExpanded(header);
        sidebar->clickHeader(header);
        settleAll();
        EXPECT_EQ(sidebar->selectedTag(), std::nullopt);
        EXPECT_EQ(controller.detail(), MainWindowController::Detail::dayFeed);
        EXPECT_EQ(model->timelineMode(), DayViewModel::TimelineMode::all);
        EXPECT_NE(sidebar->isExpanded(header), wasOpen);
    }
    sidebar->clickTag("读书");
    settleAll();
    sidebar->clickHeader(SidebarModel::Group::pinnedTags);
    settleAll();
    EXPECT_EQ(sidebar->selectedTag(), "读书");
    // The toggle must also reach the settings, where a later sidebar can read it.
    EXPECT_TRUE(UserDefaults::standard()->value(SidebarModel::pinnedExpandedKey).toBool());
}

TEST_F(SidebarModelTest, ATagLoadsAfterTheClickAndTheSelectedTagClickedAgainLoadsNothing)
{
    NotificationRecorder stops({NotificationNames::stopZaveloAudioPlayback});
    // Starts away from the day feed, so that the return to it can be seen.
    controller.openDetail(MainWindowController::Detail::overview);
    sidebar->clickTag("读书");
    EXPECT_TRUE(window.calls.isEmpty()) << "the reaction runs after the click";
    EXPECT_EQ(sidebar->selectedTag(), "读书");
    QCoreApplication::processEvents();
    EXPECT_EQ(window.calls, (QStringList{"loadMemosWithTag 读书"}));
    EXPECT_EQ(controller.detail(), MainWindowController::Detail::dayFeed);
    // The recorder has listened since before openDetail, so the whole way from the overview to the
    // tag's memos posts a single stop.
    EXPECT_EQ(stops.notifications.size(), 1);

    sidebar->clickTag("读书");
    QCoreApplication::processEvents();
    EXPECT_EQ(window.calls.size(), 1);
}

TEST_F(SidebarModelTest, PinnedTagsSurviveANewSidebarInTheirOrder)
{
    sidebar->setPinnedTags({"a", "b", "c"});
    // Moves the entry at index 2 to index 0, so a, b, c becomes c, a, b.
    sidebar->movePinnedTag(2, 0);
    EXPECT_EQ(sidebar->pinnedTags(), (QStringList{"c", "a", "b"}));
    // The new sidebar shares no list with the old one, so its order can only come from the stored
    // settings.
    sidebar = makeSidebar();
    EXPECT_EQ(sidebar->pinnedTags(), (QStringList{"c", "a", "b"}));
    EXPECT_EQ(sidebar->pinnedModel().rowCount(), 3);
}

// The settings file keeps one pinned tag as a plain text, not a list; after a restart it
// must still count, or pinning the next tag replaces it.
TEST_F(SidebarModelTest, OnePinnedTagSurvivesARestartAndTheNextPinJoinsIt)
{
    // A new process reads the settings file again: here the file is touched so that the
    // shared settings take it in anew.
    const auto restart = [this] {
        // Pending values are written out first, so that the file whose time is changed below
        // already holds them.
        UserDefaults::standard()->sync();
        const QString fileName = UserDefaults::standard()->fileName();
        QFile file(fileName);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        // A time 60 seconds ahead differs from the one the settings last saw, even where file
        // times are coarse, so the next sync reads the file again.
        ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTime().addSecs(60), QFileDevice::FileModificationTime));
        file.close();
        UserDefaults::standard()->sync();
        sidebar = makeSidebar();
    };
    sidebar->setPinnedTags({"读书"});
    restart();
    EXPECT_EQ(sidebar->pinnedTags(), QStringList{"读书"});
    // The new list builds on what was read back: had 读书 been lost in the restart, 工作 would now be
    // saved alone.
    sidebar->setPinnedTags(sidebar->pinnedTags() + QStringList{"工作"});
    restart();
    EXPECT_EQ(sidebar->pinnedTags(), (QStringList{"读书", "工作"}));
}

TEST_F(SidebarModelTest, SelectSidebarTagTakesOnlyATextObject)
{
    // Neither a number nor a missing object is text, so both posts must leave the selection and
    // the window untouched.
    NotificationCenter::shared().post(NotificationNames::selectSidebarTag, 5);
    NotificationCenter::shared().post(NotificationNames::selectSidebarTag);
    QCoreApplication::processEvents();
    EXPECT_EQ(sidebar->selectedTag(), std::nullopt);
    EXPECT_TRUE(window.calls.isEmpty());

    controller.openDetail(MainWindowController::Detail::trash);
    NotificationCenter::shared().post(NotificationNames::selectSidebarTag, QStringLiteral("工作/周报"));
    EXPECT_EQ(sidebar->selectedTag(), std::nullopt) << "after the poster's call";
    // The notification is handled after the post returns, and the selection it makes queues the
    // window's reaction, so there is a pass for each.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(sidebar->selectedTag(), "工作/周报");
    EXPECT_EQ(controller.detail(), MainWindowController::Detail::dayFeed);
    EXPECT_EQ(window.calls, (QStringList{"loadMemosWithTag 工作/周报"}));
}

TEST_F(SidebarModelTest, TheTrashEntryOpensTheTrashReloadsItAndClearsTheSelection)
{
    // A stored memo is loaded and then deleted, so that the trash has one entry to count. Each
    // step settles before the next one relies on it.
    Memo gone = put(today, 1, QStringLiteral("丢掉"));
    model->loadDay(today);
    settle();
    model->deleteMemo(gone, today);
    settle();
    sidebar->clickTag("读书");
    settleAll();

    sidebar->openEntry(SidebarModel::Entry::trash);
    settleAll();
    EXPECT_TRUE(sidebar->isShown(SidebarModel::Entry::trash));
    EXPECT_EQ(sidebar->selectedTag(), std::nullopt);
    // The row at index 1 is the trash, and its count is the one memo deleted above.
    EXPECT_EQ(sidebar->entryRows().at(1).count, 1);
    EXPECT_EQ(window.calls.count("loadMemosWithTag 读书"), 1) << "clearing the selection loads nothing";
}

TEST_F(SidebarModelTest, ReloadsOnRefreshTriggerAndRefreshNotificationAndSummaryEnd)
{
    sidebar->appeared();
    settleAll();
    // Building the sidebar and appeared() together make one fetch, not one each.
    EXPECT_EQ(fetches, 1);
    // The top level holds 读书 and 工作. The second was never served as a tag itself: it is the parent
    // of 工作/周报 and takes its count of 1 from there.
    EXPECT_EQ(sidebar->treeModel(TagScope::all).rowCount(), 2);
    EXPECT_EQ(sidebar->countForTag("工作", TagScope::all), 1);

    // The two posts are settled together and still cause two fetches, 1 + 2 = 3, so reloads are
    // not merged.
    NotificationCenter::shared().post(NotificationNames::refreshSidebarTags);
    NotificationCenter::shared().post(NotificationNames::monthlySummaryCompleted);
    settleAll();
    EXPECT_EQ(fetches, 3);
}

TEST_F(SidebarModelTest, EntriesFollowTheLogSettingAndShowTheirNumbers)
{
    // The fixture removed the setting, and an unset value counts as showing the log entry.
    EXPECT_EQ(sidebar->entryRows().size(), 4);
    // The rows follow the setting at the next call, with no new sidebar and no event pass in
    // between.
    UserDefaults::standard()->setValue(SidebarModel::showLogEntryKey, false);
    EXPECT_EQ(sidebar->entryRows().size(), 3);
    UserDefaults::standard()->setValue(SidebarModel::showLogEntryKey, true);
    EXPECT_EQ(sidebar->entryRows().size(), 4);
    EXPECT_EQ(sidebar->entryRows().first().count, 0);
    EXPECT_EQ(sidebar->filterRows().size(), 6) << "no on-this-day row without such memos";
}
