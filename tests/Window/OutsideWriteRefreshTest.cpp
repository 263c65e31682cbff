#include "Core/Extensions/NotificationCenter.h"
#include "Core/Extensions/NotificationNames.h"
#include "support/DayViewModelFixture.h"
#include "FutureKit.h"
#include "Window/DayWindowViewModel.h"
#include "Window/MainWindowController.h"

#include <QFile>

namespace {

// The window's refresh after another program wrote a memo file, over a real day view model
// and search index: the first reload reads the index before the disk check has dropped it,
// as it happens in the running application.
class OutsideWriteRefreshTest : public DayViewModelTest {
public:
    void SetUp() override
    {
        Memo travel = StorageTestKit::memo(1, QStringLiteral("东京 散步 #旅行"));
        travel.tags = {QStringLiteral("旅行")};
        put(today, travel);
        put(today, 2, QStringLiteral("读书"), QStringLiteral("10:00"));
    }

    // Another program's memo: it belongs to every timeline of the cases below.
    void writeOutside()
    {
        Memo memo = StorageTestKit::memo(901, QStringLiteral("东京 别处写的 #旅行"));
        memo.time = QStringLiteral("11:00");
        memo.tags = {QStringLiteral("旅行")};
        memo.setAttachments({QStringLiteral("photo.png")});
        put(today, memo);
    }

    DayWindowViewModel window{*model};
    QList<HeldFuture<bool>> diskChecks;
    MainWindowController controller{MainWindowController::Services{&window, {}, [this] {
                                                                        diskChecks.append(HeldFuture<bool>());
                                                                        return diskChecks.last().future();
                                                                    }}};
};

TEST_F(OutsideWriteRefreshTest, EveryTimelineShowsTheOutsideMemoOnceTheDiskCheckFoundIt)
{
    const struct {
        const char *label;
        std::function<void()> load;
    } cases[] = {
        {"all memos", [this] { model->loadAllMemos(); }},
        {"a day", [this] { model->loadDay(today); }},
        {"a tag", [this] { model->loadMemosWithTag(QStringLiteral("旅行")); }},
        {"a quick filter", [this] { model->loadMemosWithImages(); }},
        {"a search", [this] { model->loadSearchResults(index.search(QStringLiteral("东京"), 50), QStringLiteral("东京")); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        QFile::remove(root.path() + QLatin1Char('/')
                      + StorageTestKit::dayRelative(today, DiskPaths::memoFileName(901)));
        index.rebuildIndex();
        c.load();
        settle();
        ASSERT_FALSE(bodies(model->allMemos()).contains(QStringLiteral("东京 别处写的 #旅行")));

        writeOutside();
        NotificationCenter::shared().post(NotificationNames::externalMemoWritten);
        settle();
        ASSERT_FALSE(diskChecks.isEmpty());
        diskChecks.last().finish(index.rebuildIfDiskChanged());
        settle();
        EXPECT_TRUE(bodies(model->allMemos()).contains(QStringLiteral("东京 别处写的 #旅行")));

        // The copy shown is the file's, so an edit made from it is written.
        Memo edited = shown(901);
        edited.body = QStringLiteral("东京 别处写的 #旅行 改过");
        model->updateMemo(edited);
        settle();
        EXPECT_EQ(model->lastError(), std::nullopt);
        EXPECT_EQ(onDisk(today, 901)->body, edited.body);
    }
}

} // namespace
