/*
 * Tests the tag operations from the menu action or direct call to their effect on disk. An
 * operation queues its storage work on the worker; once that has run, the main thread moves
 * colour, pins and selection and reloads the sidebar. The fixture's executors are manual, so a
 * test can look at the state before finishOperations() lets the work happen. The log keeps the
 * order of reloads and selections, which several tests compare exactly. Counting the memos for a
 * delete runs on a separate executor.
 */
#include "Browser/Sidebar/TagManagementController.h"

#include "Core/Extensions/ZaveloError.h"
#include "TagManagementFixture.h"
#include "support/FileSizeLimit.h"

namespace {

using TagManagementControllerTest = TagManagementTest;

// Shows what follows a renamed tag and what stays behind. Pins move for the whole subtree, but
// only the colour of the renamed tag itself moves: the child's colour and the tag's emoji are
// still found under the old paths.
TEST_F(TagManagementControllerTest, RenamingMovesColourPinsAndSelectionAndSelectsLast)
{
    putTagged(StorageTestKit::day1, 1, l({"项目"}));
    putTagged(StorageTestKit::day1, 2, l({"项目/子"}));
    tagConfig.setColor(QStringLiteral("FF9500"), s("项目"));
    tagConfig.setColor(QStringLiteral("34C759"), s("项目/子"));
    tagConfig.setEmoji(s("🔥"), s("项目"));
    pins = l({"项目", "项目/子", "其他"});
    selected = s("项目");

    controller->trigger(TagManagementMenu::Action::rename, s("项目"));
    EXPECT_EQ(controller->renameTarget(), s("项目"));
    // The surrounding spaces are trimmed, so the new tag is 计划 without them.
    controller->answerRenameSheet(s(" 计划 "));
    EXPECT_EQ(controller->renameTarget(), std::nullopt);
    EXPECT_EQ(pins, l({"项目", "项目/子", "其他"})) << "nothing moves before the memos are rewritten";

    finishOperations();
    EXPECT_EQ(tagsOnDisk(1), l({"计划"}));
    EXPECT_EQ(tagsOnDisk(2), l({"计划/子"}));
    EXPECT_EQ(tagConfig.color(s("计划")), QStringLiteral("FF9500"));
    EXPECT_EQ(tagConfig.color(s("项目")), std::nullopt);
    EXPECT_EQ(tagConfig.color(s("项目/子")), QStringLiteral("34C759"));
    EXPECT_EQ(tagConfig.emoji(s("项目")), s("🔥"));
    EXPECT_EQ(pins, l({"计划", "计划/子", "其他"}));
    // The selection comes last, so its reaction (the feed on the tag) wins over the reload.
    EXPECT_EQ(log, l({"reload", "all memos", "select:计划"}));
    EXPECT_EQ(model->lastError(), std::nullopt);
}

// Runs each operation against a root whose writes are frozen. Since no memo changes, nothing that
// refers to the tag may change either, and the user sees an error naming the operation.
TEST_F(TagManagementControllerTest, FailuresThatChangeNoMemoAreShownAndLeaveColourPinsAndSelectionAlone)
{
    const struct {
        const char *what;
        std::function<void(TagManagementController &)> start;
        // Compared as a prefix, so whatever detail follows it in the message is left open.
        const char *failure;
    } operations[] = {
        {"rename", [](TagManagementController &c) { c.renameTag(s("项目"), s("计划")); }, "重命名标签时更新笔记失败"},
        {"merge", [](TagManagementController &c) { c.mergeTag(s("项目"), s("计划")); }, "合并标签时更新笔记失败"},
        {"delete", [](TagManagementController &c) { c.deleteTag(s("项目")); }, "删除标签时更新笔记失败"},
        {"delete with memos", [](TagManagementController &c) { c.deleteTagWithMemos(s("项目")); },
         "删除标签时移入废纸篓失败"},
    };
    for (const auto &operation : operations) {
        // A root of its own for each operation: the freeze applies to the root's path, and the
        // fixture's root stays writable.
        TempRoot frozenRoot;
        DiskPaths frozenPaths(frozenRoot.path());
        SearchIndex frozenIndex(frozenPaths);
        DayStore frozenStore(frozenPaths);
        DayViewModel frozenModel(frozenStore, &frozenIndex,
                                 DayViewModel::Environment{background, saveQueue, clock.clock()});
        StorageTestKit::put(frozenRoot, StorageTestKit::day1, [] {
            Memo memo = StorageTestKit::memo(1, QStringLiteral("#项目"));
            memo.tags = l({"项目"});
            return memo;
        }());
        pins = l({"项目"});
        selected = s("项目");
        log.clear();
        TagConfigStore frozenConfig{ConfigStore(frozenPaths)};
        frozenConfig.setColor(QStringLiteral("FF9500"), s("项目"));
        TagManagementController::Services services;
        services.viewModel = &frozenModel;
        services.tagConfig = &frozenConfig;
        services.worker = worker;
        services.counter = &counter;
        // This host logs reloads only, and the fixture's other log entries come from a different
        // view model. That is why the log below can hold nothing but the reload.
        TagManagementController frozen(services, [this] {
            TagManagementController::Host host;
            host.pinnedTags = [this] { return pins; };
            host.setPinnedTags = [this](const QStringList &tags) { pins = tags; };
            host.selectedTag = [this] { return selected; };
            host.setSelectedTag = [this](const std::optional<QString> &tag) { selected = tag; };
            host.reloadTags = [this] { log.append(QStringLiteral("reload")); };
            return host;
        }());
        // The freeze has to come after the memo and the colour are stored, as those are writes to
        // the same root. The snapshot then serves as the state that must survive the operation.
        DataWriteCoordinator::shared(frozenRoot.path()).freeze();
        const auto before = StorageTestKit::snapshot(frozenRoot);

        operation.start(frozen);
        finishOperations();
        EXPECT_TRUE(frozenModel.lastError().value_or(QString()).startsWith(s(operation.failure)))
            << operation.what << ": " << frozenModel.lastError().value_or(QString()).toStdString();
        EXPECT_EQ(StorageTestKit::snapshot(frozenRoot), before) << operation.what;
        EXPECT_EQ(pins, l({"项目"})) << operation.what;
        EXPECT_EQ(selected, s("项目")) << operation.what;
        EXPECT_EQ(frozenConfig.color(s("项目")), QStringLiteral("FF9500")) << operation.what;
        EXPECT_EQ(log, l({"reload"})) << operation.what << ": the sidebar still shows what storage holds";
    }
}

// With memo 1 rewritten and memo 2 failed, both tags exist on disk. Pins, colour and selection
// still go to the new tag, and the error names the second memo.
TEST_F(TagManagementControllerTest, APartWayFailureStillMovesColourPinsAndSelectionWithTheMemos)
{
    const struct {
        const char *what;
        std::function<void(TagManagementController &)> start;
        const char *failure;
    } operations[] = {
        {"rename", [](TagManagementController &c) { c.renameTag(s("项目"), s("计划")); },
         "重命名标签时更新笔记失败（第2条）"},
        {"merge", [](TagManagementController &c) { c.mergeTag(s("项目"), s("计划")); },
         "合并标签时更新笔记失败（第2条）"},
    };
    for (const auto &operation : operations) {
        // Memo 2 is too large for the file size limit below: its write fails, memo 1's does not.
        putTagged(StorageTestKit::day1, 1, l({"项目"}));
        // The body alone is 64 KiB against a limit of 16 KiB, while memo 1 with its one letter
        // body fits easily. Both memos are put anew for each operation, which undoes what the
        // previous one changed.
        putTagged(StorageTestKit::day1, 2, l({"项目"}), QString(64 * 1024, QLatin1Char('x')));
        tagConfig.setColor(QStringLiteral("FF9500"), s("项目"));
        pins = l({"项目", "其他"});
        selected = s("项目");
        log.clear();

        operation.start(*controller);
        {
            // The limit covers the queued storage calls only and ends with the block, before
            // settle() runs the steps that follow. Calling finishOperations() here would put both
            // under the limit or neither.
            const FileSizeLimit limit(16 * 1024);
            worker->runAll();
        }
        settle();
        EXPECT_TRUE(model->lastError().value_or(QString()).startsWith(s(operation.failure)))
            << operation.what << ": " << model->lastError().value_or(QString()).toStdString();
        EXPECT_EQ(tagsOnDisk(1), l({"计划"})) << operation.what;
        EXPECT_EQ(tagsOnDisk(2), l({"项目"})) << operation.what;
        EXPECT_EQ(pins, l({"计划", "其他"})) << operation.what;
        EXPECT_EQ(selected, s("计划")) << operation.what;
        EXPECT_EQ(tagConfig.color(s("项目")), std::nullopt) << operation.what;
        EXPECT_EQ(log, l({"reload", "all memos", "select:计划"})) << operation.what;
    }
}

// A tag may be renamed to a path below itself. The old prefix is replaced once per tag, so 工作/周报
// becomes 工作/old/周报 and the result is not rewritten again. Merging into the tag's own tree is
// refused instead.
TEST_F(TagManagementControllerTest, RenamingATagUnderItselfMovesItsTreeOneLevelDown)
{
    putTagged(StorageTestKit::day1, 1, l({"工作"}));
    putTagged(StorageTestKit::day1, 2, l({"工作/周报"}));
    pins = l({"工作", "工作/周报"});
    selected = s("工作");

    controller->trigger(TagManagementMenu::Action::rename, s("工作"));
    controller->answerRenameSheet(s("工作/old"));
    finishOperations();
    EXPECT_EQ(tagsOnDisk(1), l({"工作/old"}));
    EXPECT_EQ(tagsOnDisk(2), l({"工作/old/周报"}));
    EXPECT_EQ(pins, l({"工作/old", "工作/old/周报"}));
    EXPECT_EQ(selected, s("工作/old"));
    EXPECT_EQ(model->lastError(), std::nullopt);
}

TEST_F(TagManagementControllerTest, DeletingWithMemosBacksUpFirstAndStopsWhenTheBackupFails)
{
    for (int seq : {1, 2, 3})
        putTagged(StorageTestKit::day1, seq, l({"项目"}));
    putTagged(StorageTestKit::day1, 4, l({"其他"}));
    pins = l({"项目", "其他"});
    // A child of the deleted tag is selected, so the deletion has to clear a selection inside the
    // subtree as well.
    selected = s("项目/子");

    // An exception from the backup stops the deletion before any memo is touched. Its text reaches
    // lastError unchanged, and with nothing altered there is no reload either, so the log stays
    // empty.
    backup = [] { throw ZaveloError(s("删除标签和笔记前自动备份失败，已停止：磁盘已满")); };
    const auto before = StorageTestKit::snapshot(root);
    controller->deleteTagWithMemos(s("项目"));
    finishOperations();
    EXPECT_EQ(model->lastError(), s("删除标签和笔记前自动备份失败，已停止：磁盘已满"));
    EXPECT_EQ(StorageTestKit::snapshot(root), before);
    EXPECT_EQ(pins, l({"项目", "其他"}));
    EXPECT_TRUE(log.isEmpty());

    model->setLastError(std::nullopt);
    // Starts at -1 so that a backup that never ran differs from one that ran while the trash was
    // empty, which gives 0.
    qsizetype trashedAtBackup = -1;
    backup = [&] { trashedAtBackup = trashed(); };
    controller->deleteTagWithMemos(s("项目"));
    finishOperations();
    EXPECT_EQ(trashedAtBackup, 0);
    EXPECT_EQ(trashed(), 3);
    EXPECT_EQ(model->trashEntries().size(), 3);
    EXPECT_EQ(pins, l({"其他"}));
    // The last entry has nothing after the colon because the selection was set to an empty
    // optional.
    EXPECT_EQ(log, l({"reload", "all memos", "trash", "select:"}));
    EXPECT_EQ(model->lastError(), std::nullopt);
}

// Asking to delete only starts a count; the confirmation exists once the result has come back to
// the main thread. Three of the four memos count: one with a child tag, one that has the tag only
// in its text, and one with the tag itself. 项目组 merely begins with the same characters and is not
// part of the tree.
TEST_F(TagManagementControllerTest, TheDeleteConfirmationWaitsForTheCountFromTheIndex)
{
    putTagged(StorageTestKit::day1, 1, l({"项目/子"}));
    putTagged(StorageTestKit::day1, 2, {}, QStringLiteral("inline #项目"));
    putTagged(StorageTestKit::day2, 1, l({"项目"}));
    putTagged(StorageTestKit::day2, 2, l({"项目组"}));

    controller->trigger(TagManagementMenu::Action::remove, s("项目"));
    EXPECT_EQ(controller->deleteConfirmation(), std::nullopt);
    EXPECT_EQ(counter.pending(), 1);
    counter.runAll();
    // The count's result is delivered through the event loop, so running the counter alone is not
    // enough.
    QCoreApplication::processEvents();
    const auto asked = controller->deleteConfirmation();
    ASSERT_TRUE(asked.has_value());
    EXPECT_EQ(asked->title(), s("删除标签「项目」"));
    EXPECT_EQ(asked->message(), s("「项目」下有 3 条笔记。"));
    EXPECT_EQ(asked->deleteTagOnlyText(), s("仅删除标签"));
    EXPECT_EQ(asked->deleteWithMemosText(), s("删除标签和 3 条笔记"));
    EXPECT_EQ(worker->pending(), 0);
    // Called without a choice, this dismisses the question. Nothing is queued for it: the single
    // pending call further down belongs to the second deletion.
    controller->answerDeleteConfirmation();
    EXPECT_EQ(controller->deleteConfirmation(), std::nullopt);

    // A tag no memo carries is deleted at once, without asking.
    pins = l({"无人", "无人/子", "无人区"});
    controller->requestDelete(s("无人"));
    counter.runAll();
    QCoreApplication::processEvents();
    EXPECT_EQ(controller->deleteConfirmation(), std::nullopt);
    EXPECT_EQ(worker->pending(), 1);
    finishOperations();
    // The tag and its child lose their pins. 无人区 keeps its own, since a subtree is matched by
    // whole path parts and not by leading characters.
    EXPECT_EQ(pins, l({"无人区"}));
}

TEST_F(TagManagementControllerTest, MergeTargetsAreCleanedAndATagsOwnTreeIsRefused)
{
    putTagged(StorageTestKit::day1, 1, l({"项目", "项目/子"}));
    pins = l({"项目/子"});
    selected = s("项目/子");
    tagConfig.setColor(QStringLiteral("FF9500"), s("项目"));

    controller->mergeTag(s("项目"), s("项目/子"));
    controller->trigger(TagManagementMenu::Action::merge, s("项目"));
    // Cleaning strips spaces, # and slashes, which leaves nothing here. An empty target is refused
    // like the one in the tag's own tree above, so the worker has no call pending after either.
    controller->answerMergeSheet(s(" # / "));
    EXPECT_EQ(worker->pending(), 0);

    controller->trigger(TagManagementMenu::Action::merge, s("项目"));
    controller->answerMergeSheet(s("#读书/"));
    finishOperations();
    EXPECT_EQ(tagsOnDisk(1), l({"读书", "读书/子"}));
    EXPECT_EQ(pins, l({"读书/子"}));
    // The selected child does not become 读书/子, as its pin does: after a merge the selection goes
    // to the merge target itself.
    EXPECT_EQ(selected, s("读书"));
    EXPECT_EQ(tagConfig.color(s("项目")), std::nullopt);
}

TEST_F(TagManagementControllerTest, MenuAndSheetsWorkOnTheTagConfiguration)
{
    // Asks for the entries anew at every call, so each check sees the configuration as it is at
    // that moment.
    const auto texts = [this] {
        QStringList result;
        for (const auto &entry : controller->menuEntries(s("项目"), false))
            result.append(entry.text);
        return result;
    };
    EXPECT_FALSE(texts().contains(s("清除颜色")));
    controller->trigger(TagManagementMenu::Action::setColor, s("项目"));
    EXPECT_EQ(controller->colorTarget(), s("项目"));
    controller->answerColorSheet(QStringLiteral("AF52DE"));
    EXPECT_EQ(controller->colorTarget(), std::nullopt);
    EXPECT_EQ(tagConfig.color(s("项目")), QStringLiteral("AF52DE"));
    EXPECT_TRUE(texts().contains(s("清除颜色")));
    controller->trigger(TagManagementMenu::Action::clearColor, s("项目"));
    EXPECT_EQ(tagConfig.color(s("项目")), std::nullopt);

    controller->trigger(TagManagementMenu::Action::setEmoji, s("项目"));
    controller->answerEmojiSheet(s("🔥"));
    EXPECT_TRUE(texts().contains(s("清除 emoji")));
    controller->trigger(TagManagementMenu::Action::setEmoji, s("项目"));
    // An empty answer removes the emoji; it does not mean that the sheet was cancelled.
    controller->answerEmojiSheet(std::nullopt);
    EXPECT_EQ(tagConfig.emoji(s("项目")), std::nullopt);

    controller->trigger(TagManagementMenu::Action::togglePin, s("项目"));
    EXPECT_EQ(pins, l({"项目"}));
    // Colours, emojis and pins are changed without rewriting memos, so no storage call was queued
    // by any step above.
    EXPECT_EQ(worker->pending(), 0);
}

TEST_F(TagManagementControllerTest, DropsRenameTheDraggedTagUnderItsTarget)
{
    putTagged(StorageTestKit::day1, 1, l({"x"}));
    // A tag cannot be dropped on its own child or on itself. Dropping a/b on a, where it already
    // is, counts as accepted but queues no work.
    EXPECT_FALSE(controller->moveTag(s("a"), s("a/b")));
    EXPECT_FALSE(controller->moveTag(s("a"), s("a")));
    EXPECT_TRUE(controller->moveTag(s("a/b"), s("a")));
    EXPECT_EQ(worker->pending(), 0);
    EXPECT_TRUE(controller->moveTag(s("x"), s("y")));
    finishOperations();
    EXPECT_EQ(tagsOnDisk(1), l({"y/x"}));
}

TEST_F(TagManagementControllerTest, OperationsStartedTogetherRunOneAfterAnother)
{
    putTagged(StorageTestKit::day1, 1, l({"a"}));
    // Replaces the fixture's controller. Passing no executor makes this one use its own thread, so
    // the order of the calls is tested with real concurrency.
    controller = makeController(nullptr); // its own serial worker thread
    controller->renameTag(s("a"), s("b"));
    // Relies on the first rename being done: if it ran earlier it would find no memo tagged b, and
    // the memo would end up as b instead of c.
    controller->renameTag(s("b"), s("c"));
    // The disk may be read only after this, because the destructor returns once the queued calls
    // have finished.
    controller.reset(); // waits for the storage calls
    EXPECT_EQ(tagsOnDisk(1), l({"c"}));
}

} // namespace
