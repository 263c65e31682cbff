/*
 * Drives the library model over a temporary data root: memos are written to disk, the model loads
 * them through the search index, and the tests look at its items, filters, selection and error
 * texts. Loads and deletions run as jobs on an executor and their results come back through the
 * event loop, so the tests wait on a condition or process events before checking. Where the order
 * of jobs matters, a held executor runs them one by one at points the test picks.
 */
#include "Import/Dedao/DedaoLibraryModel.h"
#include "Core/Concurrency/Background.h"
#include "Core/Storage/DataWriteCoordinator.h"
#include "Core/Storage/Search/SearchIndex.h"
#include "DedaoLibraryTestKit.h"
#include "Import/Dedao/DedaoNoteConverter.h"
#include "support/HeldExecutor.h"
#include "support/ProcessStopGuard.h"

#include <QTest>
#include <gtest/gtest.h>

namespace {
using DedaoLibraryTestKit::put;
using DedaoLibraryTestKit::syncedMemo;

class DedaoLibraryModelTest : public ::testing::Test {
protected:
    // The model reports errors through a callback that appends to the fixture's list, so a test
    // can check both that a refusal was shown and that nothing else was.
    std::unique_ptr<DedaoLibraryModel> makeModel(WorkExecutor &executor)
    {
        return std::make_unique<DedaoLibraryModel>(
            DayStore(paths), index, [this](const QString &text) { errors.append(text); }, executor);
    }
    void loadAndWait(DedaoLibraryModel &model)
    {
        model.loadItems();
        // A failed ASSERT returns from this helper and not from the test calling it, so the test
        // goes on and its own checks fail next.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !model.isLoading(); }, 10000));
    }

    // The order of these members matters: paths is built from root, and index from paths.
    TempRoot root;
    DiskPaths paths{root.path()};
    SearchIndex index{paths};
    QStringList errors;
};

TEST(DedaoLibraryModelTextTest, TitlesAndPreviewTags)
{
    // The title is the first line with something left once its marks are removed. "# #" leaves
    // nothing, so the next line is taken, and hashes go from the middle too: "C# notes" becomes "C
    // notes".
    const QList<std::pair<QString, QString>> titles{
        {QStringLiteral("\n  ## 读书笔记\n正文"), QStringLiteral("读书笔记")},
        {QStringLiteral("> 引用"), QStringLiteral("引用")},
        {QStringLiteral("# #\n正文"), QStringLiteral("正文")},
        {QStringLiteral("C# notes"), QStringLiteral("C notes")},
        {QString(), QStringLiteral("（无标题）")},
    };
    for (const auto &[body, title] : titles) {
        Memo memo;
        memo.body = body;
        EXPECT_EQ(DedaoLibraryModel::previewTitle(memo), title) << body.toStdString();
    }
    Memo tagged;
    // Just a tag below 得到大脑 gives a preview tag, shown without that prefix. The bare parent has
    // nothing after it, and 得到大脑读书/x lacks the slash that would make it a sub-tag.
    tagged.tags = {QStringLiteral("得到大脑"), QStringLiteral("得到大脑/读书/历史"), QStringLiteral("其他"),
                   QStringLiteral("得到大脑读书/x")};
    EXPECT_EQ(DedaoLibraryModel::previewTags(tagged), QStringList{QStringLiteral("读书/历史")});
}

TEST_F(DedaoLibraryModelTest, LoadsNewestFirstWithSummaryChipsAndFilters)
{
    put(root, QDate(2024, 3, 1), syncedMemo(3, QStringLiteral("Alpha"), {QStringLiteral("x")}));
    put(root, QDate(2024, 3, 1), syncedMemo(7, DedaoNoteConverter::imageOnlyPlaceholder, {QStringLiteral("x/y")}));
    put(root, QDate(2024, 5, 20), syncedMemo(1, QStringLiteral("beta"), {QStringLiteral("x"), QStringLiteral("读书")}));
    put(root, QDate(2024, 4, 2), syncedMemo(1, QStringLiteral("   "))); // blank: never loaded
    Memo other = syncedMemo(2, QStringLiteral("alpha elsewhere"));
    // Replaces the tags, so this memo no longer counts as synced and must stay out of the library
    // although its text matches the later query.
    other.tags = {QStringLiteral("日记")};
    put(root, QDate(2024, 4, 2), other);

    auto model = makeModel(Background::sharedExecutor());
    EXPECT_EQ(model->summaryText(), QStringLiteral("正在加载…"));
    loadAndWait(*model);
    ASSERT_EQ(model->items().size(), 3);
    EXPECT_EQ(model->items()[0].date, QDate(2024, 5, 20));
    EXPECT_EQ(model->items()[1].memo.seqNumber, 7) << "same day: the higher number first";
    EXPECT_EQ(model->summaryText(), QStringLiteral("共 3 条 · 2024-03-01 ~ 2024-05-20"));
    EXPECT_EQ(model->selectedItemId(), model->items()[0].id()) << "the first memo is selected after a load";
    // Counts are per exact tag: x is 2 from Alpha and beta, and the memo tagged x/y adds nothing
    // to it. The filter below is wider and lists all three under x.
    EXPECT_EQ(model->availableTags(),
              (QList<DedaoLibraryModel::TagCount>{{QStringLiteral("得到大脑/x"), 2},
                                                  {QStringLiteral("得到大脑/x/y"), 1},
                                                  {QStringLiteral("得到大脑/读书"), 1}}));
    EXPECT_EQ(model->imageOnlyCount(), 1);

    model->toggleTag(QStringLiteral("得到大脑/x"));
    EXPECT_EQ(model->filteredItems().size(), 3) << "a tag lists its sub-tags too";
    // The search ignores letter case and the spaces around the query. It works on top of the tag
    // filter, and the selected memo, beta, drops out of the list here.
    model->setQuery(QStringLiteral(" ALPHA "));
    ASSERT_EQ(model->filteredItems().size(), 1);
    EXPECT_EQ(model->filteredItems()[0].memo.body, QStringLiteral("Alpha"));
    EXPECT_EQ(model->highlightKeyword(), QStringLiteral(" ALPHA ")) << "passed on as typed";
    EXPECT_EQ(model->selectedItem()->id(), model->items()[0].id())
        << "a hidden selection still resolves among all items";
    // Toggling a selected tag again clears it. With a query of spaces no filter is left, so all
    // three memos return and there is no keyword to highlight.
    model->toggleTag(QStringLiteral("得到大脑/x"));
    model->setQuery(QStringLiteral("  "));
    EXPECT_EQ(model->filteredItems().size(), 3);
    EXPECT_FALSE(model->highlightKeyword());
    model->toggleTag(DedaoLibraryModel::imageOnlySelection);
    ASSERT_EQ(model->filteredItems().size(), 1);
    EXPECT_EQ(model->filteredItems()[0].memo.seqNumber, 7);
}

TEST_F(DedaoLibraryModelTest, TheNewestLoadWinsAndLoadingLastsUntilItEnds)
{
    put(root, QDate(2024, 3, 1), syncedMemo(1, QStringLiteral("old")));
    HeldExecutor executor;
    auto model = makeModel(executor);
    model->loadItems(); // reads one memo
    ASSERT_EQ(executor.count(), 1);
    // The first job reads now, the second after another memo arrives.
    executor.run(0);
    put(root, QDate(2024, 3, 2), syncedMemo(1, QStringLiteral("new")));
    // The first job already read through the index, so it is rebuilt to take in the memo just
    // written.
    index.rebuildIndex();
    model->loadItems();
    executor.run(0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !model->isLoading(); }, 10000));
    // Two memos prove the second load was taken, since the first one read a single memo.
    EXPECT_EQ(model->items().size(), 2);
    QCoreApplication::processEvents(); // the older result, delivered late, changes nothing
    QTest::qWait(0);
    EXPECT_EQ(model->items().size(), 2);
}

// A quit stops the search index's load the library reads: the library takes nothing from it.
TEST_F(DedaoLibraryModelTest, ALoadAQuitStoppedTakesNothing)
{
    put(root, QDate(2024, 3, 1), syncedMemo(1, QStringLiteral("synced")));
    HeldExecutor executor;
    auto model = makeModel(executor);
    const ProcessStopGuard quits;
    // The stop is requested before the load is queued, so the job meets it when runAll() runs it.
    ProcessStop::shared().request();
    model->loadItems();
    executor.runAll();
    // There is no result to wait for, so events are processed before the check: a list wrongly
    // delivered would have arrived by then.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_TRUE(model->items().isEmpty());
}

TEST_F(DedaoLibraryModelTest, DeletionPatchesTheIndexDropsTheItemAndReportsARefusal)
{
    put(root, QDate(2024, 3, 1), syncedMemo(1, QStringLiteral("one")));
    put(root, QDate(2024, 3, 2), syncedMemo(1, QStringLiteral("two")));
    auto model = makeModel(Background::sharedExecutor());
    loadAndWait(*model);
    ASSERT_EQ(model->items().size(), 2);
    // A copy, because the deletion changes the list it comes from.
    const DedaoLibraryModel::Item newest = model->items()[0];

    int finished = 0;
    // The signal is counted for a refused deletion as well as a successful one, which is why the
    // second wait below expects 2.
    QObject::connect(model.get(), &DedaoLibraryModel::deletionFinished, model.get(), [&] { ++finished; });
    model->deleteItem(newest);
    ASSERT_TRUE(QTest::qWaitFor([&] { return finished == 1; }, 10000));
    EXPECT_EQ(model->items().size(), 1);
    EXPECT_EQ(model->selectedItemId(), model->items()[0].id());
    EXPECT_EQ(DayStore(paths).listTrash().size(), 1);
    EXPECT_EQ(index.allMemoEntries().size(), 1) << "the index forgot the memo without a reload";
    EXPECT_TRUE(errors.isEmpty());

    // A memo changed on disk since it was listed is refused, and the refusal is shown.
    const DedaoLibraryModel::Item remaining = model->items()[0];
    Memo changed = remaining.memo;
    changed.body = QStringLiteral("changed elsewhere");
    // Same date and number, so this overwrites the listed memo's file and the model's copy no
    // longer matches it.
    put(root, remaining.date, changed);
    model->deleteItem(remaining);
    ASSERT_TRUE(QTest::qWaitFor([&] { return finished == 2; }, 10000));
    // A refusal leaves the memo listed and selected.
    EXPECT_EQ(model->items().size(), 1);
    EXPECT_EQ(model->selectedItemId(), remaining.id());
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].startsWith(QStringLiteral("删除失败："))) << errors[0].toStdString();
}

TEST_F(DedaoLibraryModelTest, AReloadRunningDuringADeletionEndsWithoutTheDeletedMemo)
{
    put(root, QDate(2024, 3, 1), syncedMemo(1, QStringLiteral("one")));
    put(root, QDate(2024, 3, 2), syncedMemo(1, QStringLiteral("two")));
    auto model = makeModel(Background::sharedExecutor());
    loadAndWait(*model);
    // This model just supplies the item to delete; the one under test has not taken in its own
    // load yet.
    const DedaoLibraryModel::Item doomed = model->items()[0];

    HeldExecutor held;
    auto reloading = makeModel(held);
    reloading->loadItems();
    held.run(0); // reads both memos; its result waits in the event queue
    reloading->deleteItem(doomed);
    EXPECT_TRUE(root.exists(QStringLiteral("2024-03-02/001.md"))) << "the move waits for the executor";
    held.run(0); // the move to the trash
    // Both conditions are needed: the load has to end and the move to the trash has to be done,
    // and either may come first.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return !reloading->isLoading() && DayStore(paths).listTrash().size() == 1; }, 10000));
    QTest::qWait(0);
    // The held load had read both memos before the deletion, so its result has to be taken without
    // the deleted one.
    ASSERT_EQ(reloading->items().size(), 1);
    EXPECT_NE(reloading->items()[0].id(), doomed.id());
}

} // namespace
