#include "Shell/GuardedImportActions.h"
#include "Core/Concurrency/Background.h"
#include "Core/Extensions/NotificationCenter.h"
#include "Core/Extensions/NotificationNames.h"
#include "Core/Storage/Backup/BackupManager.h"
#include "Core/Storage/DataWriteCoordinator.h"
#include "Shell/GuardedImportTexts.h"
#include "Import/UnavailableNotesScriptRunner.h"
#include "support/LoopbackHttpServer.h"
#include "support/ManualScheduler.h"
#include "support/ProcessStopGuard.h"
#include "support/TempRoot.h"

#include <QDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Covers the wording without running an import. Clauses about attachments, skipped notes or failed
// writes appear when their counts are above zero, while the main counts are shown even at zero.
TEST(GuardedImportTextsTest, ResultTexts)
{
    using GuardedImportTexts::dedaoProgress;
    using GuardedImportTexts::dedaoSynced;
    using GuardedImportTexts::flomoImported;
    using GuardedImportTexts::notesImported;
    // The results are filled by position: {12, 5, 3, 0} is 12 notes over 5 days with 3 attachments
    // imported and none missing. With four unusable attachments the text counts 4, names the first
    // three and ends the list with 等. For progress, 25 fetched reads "25/120" when the total is
    // known and plain "25" when it is not.
    const QList<std::pair<QString, QString>> cases{
        {flomoImported({12, 5, 3, 0}), QStringLiteral("✅ 导入成功！共导入 12 条笔记，涉及 5 天。 导入 3 个附件。")},
        {flomoImported({12, 5, 0, 2}),
         QStringLiteral(
             "✅ 导入成功！共导入 12 条笔记，涉及 5 天。 2 个附件未找到，建议选择 flomo 的 ZIP 包重新导入。")},
        {flomoImported({0, 0, 0, 0}), QStringLiteral("✅ 导入成功！共导入 0 条笔记，涉及 0 天。")},
        // Files the archive holds but could not give are named with what is wrong, the first three.
        {flomoImported({1, 1, 0, 0, {QStringLiteral("“file/a.png”解压后比它记录的大小更大")}}),
         QStringLiteral("✅ 导入成功！共导入 1 条笔记，涉及 1 天。 1 个附件无法导入：“file/a.png”解压后比它记录的大小更大。")},
        {flomoImported({1, 1, 1, 1, {"“a”的校验和不符", "“b”的数据已损坏", "“c”已加密", "“d”的校验和不符"}}),
         QStringLiteral("✅ 导入成功！共导入 1 条笔记，涉及 1 天。 导入 1 个附件。 1 个附件未找到，建议选择 flomo 的 ZIP "
                        "包重新导入。 4 个附件无法导入：“a”的校验和不符；“b”的数据已损坏；“c”已加密等。")},
        {notesImported({3, 2, {}}), QStringLiteral("✅ 导入 3 条新笔记。 跳过 2 条已存在的笔记。")},
        {notesImported({0, 4, {}}), QStringLiteral("所有 4 条笔记都已存在，无需重复导入。")},
        {notesImported({0, 0, {}}), QStringLiteral("没有找到备忘录笔记。")},
        // Writes that all failed are a failure with the first reason, not "no notes".
        {notesImported({0, 0, {QStringLiteral("导入失败: 磁盘已满"), QStringLiteral("导入失败: 磁盘已满")}}),
         QStringLiteral("❌ 导入失败：磁盘已满")},
        {notesImported({2, 0, {QStringLiteral("导入失败: 磁盘已满")}}),
         QStringLiteral("✅ 导入 2 条新笔记。 1 条写入失败。")},
        {GuardedImportTexts::importedNotesCleared(0), QStringLiteral("没有找到已导入的备忘录笔记。")},
        {GuardedImportTexts::importedNotesCleared(7), QStringLiteral("已彻底删除 7 条已导入的备忘录笔记。")},
        {dedaoProgress({QStringLiteral("拉取中"), 25, 3, 0, std::nullopt}), QStringLiteral("已拉取 25 条，新增 3 条…")},
        {dedaoProgress({QStringLiteral("拉取中"), 25, 3, 0, 120}), QStringLiteral("已拉取 25/120 条，新增 3 条…")},
        {dedaoSynced({0, 40, 0, 0, 2, std::nullopt}), QStringLiteral("✅ 同步完成：新增 0 条，跳过已同步 40 条。")},
        {dedaoSynced({5, 1, 2, 3, 1, std::nullopt}),
         QStringLiteral(
             "✅ 同步完成：新增 5 条，跳过已同步 1 条，2 条日期异常未导入。其中 3 条原笔记只有图片，正文留了说明。")},
    };
    for (const auto &[actual, expected] : cases)
        EXPECT_EQ(actual, expected);
}

// The undo callbacks capture the fixture and write to its order list, so the actions must not
// outlive it. The tests keep them as locals, which go first.
class GuardedImportActionsTest : public ::testing::Test {
protected:
    // Returns a set that a test can still change before handing it over. The timeline and search
    // index callbacks are not set here; the refresh test adds its own.
    GuardedImportActions::Services services(const QString &rootPath)
    {
        GuardedImportActions::Services made{DiskPaths(rootPath)};
        // The callback holds a shared pointer, so the backup manager lives as long as the services
        // that use it.
        auto backups = std::make_shared<BackupManager>(rootPath, 3);
        made.backup = [backups] { backups->backup(); };
        made.dedaoConfig = [] { return DedaoConfig{QStringLiteral("c"), QStringLiteral("k")}; };
        made.notesRunner = std::make_shared<UnavailableNotesScriptRunner>();
        // Records the moment the undo is started and returns a future that is already finished, so
        // its place in the order list shows when its turn came. The notes undo is a copy and
        // records the same word.
        made.undoFlomoImport = [this] {
            order.append(QStringLiteral("undo"));
            return QtFuture::makeReadyFuture(ImportUndoManager::Outcome{});
        };
        made.undoLatestNotesImport = made.undoFlomoImport;
        made.dedaoRoot = QUrl(server.url());
        made.scheduler = pauses.scheduler();
        made.executor = &Background::sharedExecutor();
        return made;
    }
    template <typename T>
    static T resultOf(QFuture<T> future)
    {
        // Waiting this way keeps the event loop running, which continuations and callbacks bound
        // to this thread need; a blocking wait would hold them up. EXPECT is used because ASSERT
        // cannot appear in a function that returns a value.
        EXPECT_TRUE(QTest::qWaitFor([&] { return future.isFinished(); }, 30000));
        return future.result();
    }

    LoopbackHttpServer server;
    ManualScheduler pauses;
    QStringList order;
};

TEST_F(GuardedImportActionsTest, OnAFrozenRootEveryActionStopsAtItsBackup)
{
    TempRoot root;
    // The coordinator is looked up by root path, so freezing it here also affects the actions
    // built later on the same path. It has to come before they start, because their backup is what
    // must fail.
    DataWriteCoordinator::shared(root.path()).freeze();
    TempRoot exports;
    exports.write(QStringLiteral("index.html"),
                  QByteArray("<div class=\"memo\"><div class=\"time\">2024-01-02 09:00</div>"
                             "<div class=\"content\"><p>x</p></div></div>"));
    GuardedImportActions actions(services(root.path()));
    const QString stopped = QStringLiteral("前自动备份失败，已停止导入：");
    // The entries of a braced list are evaluated from left to right, and resultOf waits, so one
    // action has ended before the next begins. A sync without a text becomes an empty string,
    // which then fails the prefix check.
    const QList<std::pair<QString, QString>> cases{
        {resultOf(actions.importFlomo(exports.filePath(QStringLiteral("index.html")))),
         QStringLiteral("❌ 导入失败：flomo 导入") + stopped},
        {resultOf(actions.importNotes()), QStringLiteral("❌ 导入失败：备忘录导入") + stopped},
        {resultOf(actions.clearImportedNotes()), QStringLiteral("❌ 删除失败：清除已导入备忘录") + stopped},
        {resultOf(actions.syncDedao()).value_or(QString()), QStringLiteral("❌ 同步失败：得到大脑同步") + stopped},
    };
    // The text must be longer than the prefix, so the reason for the failed backup has to follow
    // the colon.
    for (const auto &[text, prefix] : cases)
        EXPECT_TRUE(text.startsWith(prefix) && text.size() > prefix.size()) << text.toStdString();
    // An empty request list shows that the sync stopped before it fetched anything.
    EXPECT_TRUE(server.requests().isEmpty());
    EXPECT_TRUE(QDir(root.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot).isEmpty()) << "no day folder";
}

TEST_F(GuardedImportActionsTest, ActionsRunOneAtATimeInTheOrderAsked)
{
    TempRoot root;
    // The answer names no further page, so the sync is done after one request and one progress
    // line.
    server.answer(
        200,
        R"({"success": true, "data": {"notes": [{"note_id": "a", "content": "x", "created_at": "2024-03-01 08:00:00"}]}})");
    GuardedImportActions actions(services(root.path()));
    QStringList progress;
    QFuture<std::optional<QString>> sync = actions.syncDedao([&](const QString &line) {
        progress.append(line);
        order.append(QStringLiteral("progress"));
    });
    QFuture<ImportUndoManager::Outcome> undo = actions.undoFlomoImport();
    EXPECT_TRUE(order.isEmpty()) << "the undo waits for the sync";
    EXPECT_TRUE(actions.isBusy());
    // Attached after the undo was asked for, yet expected to run before it: the next action may
    // start once the previous result has been delivered, not merely computed.
    sync.then(&actions, [&](const std::optional<QString> &) { order.append(QStringLiteral("sync result")); });
    // The undo is last in the queue, so waiting for it also covers the sync and its continuation.
    resultOf(undo);
    EXPECT_EQ(resultOf(sync), QStringLiteral("✅ 同步完成：新增 1 条。"));
    EXPECT_EQ(order, (QStringList{QStringLiteral("progress"), QStringLiteral("sync result"), QStringLiteral("undo")}));
    EXPECT_FALSE(actions.isBusy());
}

// A quit ends a sync that waits between pages at once, without waiting out the pause.
TEST_F(GuardedImportActionsTest, AQuitEndsASyncWaitingBetweenPages)
{
    const ProcessStopGuard quits;
    TempRoot root;
    // The page announces another one with has_more and a cursor, so the sync has a reason to pause
    // and go on.
    server.answer(
        200,
        R"({"success": true, "data": {"has_more": true, "next_cursor": "p2", "notes": [{"note_id": "a", "content": "x", "created_at": "2024-03-01 08:00:00"}]}})");
    GuardedImportActions actions(services(root.path()));
    QStringList progress;
    // The first page's report comes just before the pause between pages begins.
    QFuture<std::optional<QString>> sync = actions.syncDedao([&](const QString &line) { progress.append(line); });
    ASSERT_TRUE(QTest::qWaitFor([&] { return !progress.isEmpty(); }, 30000));

    ProcessStop::shared().request();
    // An empty optional marks a cancelled sync. A failed one would carry a text, as on the frozen
    // root.
    EXPECT_EQ(resultOf(sync), std::nullopt) << "a cancelled sync reports nothing";
    // A single request shows that the second page was never asked for after the quit.
    EXPECT_EQ(server.requests().size(), 1);
    EXPECT_FALSE(actions.isBusy());
}

TEST_F(GuardedImportActionsTest, AFlomoImportRefreshesTheSidebarTagsAndTheTimeline)
{
    TempRoot root;
    TempRoot exports;
    exports.write(QStringLiteral("index.html"),
                  QByteArray("<div class=\"memo\"><div class=\"time\">2024-01-02 09:00</div>"
                             "<div class=\"content\"><p>新的 #读书</p></div></div>"));
    GuardedImportActions::Services made = services(root.path());
    int timelineRefreshes = 0;
    int indexRebuilds = 0;
    // The counters are declared before the actions, so they outlive the callbacks that refer to
    // them. The callbacks must be set before the services are moved into the actions.
    made.refreshTimeline = [&] { ++timelineRefreshes; };
    made.rebuildSearchIndex = [&] { ++indexRebuilds; };
    GuardedImportActions actions(std::move(made));
    QObject observer;
    int sidebarRefreshes = 0;
    // Observes before the import starts, so a notification sent during it cannot be missed.
    NotificationCenter::shared().observe(NotificationNames::refreshSidebarTags, &observer,
                                         [&](const Notification &) { ++sidebarRefreshes; });

    EXPECT_EQ(resultOf(actions.importFlomo(exports.filePath(QStringLiteral("index.html")))),
              QStringLiteral("✅ 导入成功！共导入 1 条笔记，涉及 1 天。"));
    // The refreshes may come after the result is ready, so they are waited for. The index rebuild
    // gets no wait of its own and must have happened by then.
    ASSERT_TRUE(QTest::qWaitFor([&] { return timelineRefreshes == 1 && sidebarRefreshes == 1; }, 10000));
    EXPECT_EQ(indexRebuilds, 1);
}

TEST_F(GuardedImportActionsTest, ANotesImportFailureShowsTheImportersOwnText)
{
    TempRoot root;
    GuardedImportActions actions(services(root.path()));
    QStringList progress;
    // The root is not frozen, so the backup passes and the failure comes from the notes runner.
    // The text therefore gives the runner's reason and does not mention the backup.
    EXPECT_EQ(resultOf(actions.importNotes([&](const QString &line) { progress.append(line); })),
              QStringLiteral("❌ 导入失败：本机没有 macOS 备忘录，无法从备忘录导入。"));
    // The backup is announced as the first progress line. Reading it with value gives an empty
    // string if nothing was reported, so the check fails without an out-of-range access.
    EXPECT_EQ(progress.value(0), QStringLiteral("正在备份…"));
}

} // namespace
