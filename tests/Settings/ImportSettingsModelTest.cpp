/*
 * Checks the wording ImportSettingsModel gives to undos, then the flow that produces it. askUndo()
 * waits for a count and answers with confirmationRequested; confirmUndo() starts the undo and
 * turns its outcome into a resultReady text. The rig hands out promises that the test finishes, so
 * the state between request and answer can be inspected, including after the model is gone.
 */
#include "Settings/ImportSettingsModel.h"
#include "support/QtTestPrinters.h"

#include <QCoreApplication>
#include <QPromise>
#include <QSignalSpy>
#include <gtest/gtest.h>
#include <memory>

namespace {

using Undo = ImportSettingsModel::Undo;
using Outcome = ImportUndoManager::Outcome;

TEST(ImportSettingsModelTexts, ConfirmationsAndResultsNameFailuresAndEmptyBatches)
{
    // The two kinds treat zero differently: flomo keeps its sentence with a 0 in it, while Notes
    // says that there is no batch to undo.
    const struct {
        Undo undo;
        int count;
        const char *text;
    } confirmations[] = {{Undo::flomo, 0, "将删除 0 条从 flomo 导入的笔记，可在回收站中恢复。"},
                         {Undo::flomo, 2, "将删除 2 条从 flomo 导入的笔记，可在回收站中恢复。"},
                         {Undo::notes, 0, "没有找到可撤销的备忘录导入批次。"},
                         {Undo::notes, 3, "将把最近一次备忘录导入的 3 条笔记移入回收站，可从回收站恢复。"}};
    for (const auto &row : confirmations)
        EXPECT_EQ(ImportSettingsModel::confirmationText(row.undo, row.count), row.text) << row.count;

    // An outcome is the number moved, then the number that failed, and the failure clause appears
    // only when the second is above zero. Notes reports a missing batch only for {0, 0}; {0, 1}
    // still gives the counted sentence with its failure clause.
    const struct {
        Undo undo;
        Outcome outcome;
        const char *text;
    } results[] = {{Undo::flomo, {0, 0}, "已将 0 条 flomo 导入笔记移入回收站"},
                   {Undo::flomo, {2, 0}, "已将 2 条 flomo 导入笔记移入回收站"},
                   {Undo::flomo, {0, 2}, "已将 0 条 flomo 导入笔记移入回收站，2 条未能移入回收站"},
                   {Undo::notes, {0, 0}, "没有找到可撤销的备忘录导入批次"},
                   {Undo::notes, {3, 0}, "已将最近一次备忘录导入的 3 条笔记移入回收站"},
                   {Undo::notes, {0, 1}, "已将最近一次备忘录导入的 0 条笔记移入回收站，1 条未能移入回收站"}};
    for (const auto &row : results)
        EXPECT_EQ(ImportSettingsModel::resultText(row.undo, row.outcome), row.text);
    EXPECT_EQ(ImportSettingsModel::confirmationTitle(Undo::notes), "确认撤销备忘录导入");
}

// Counts and undos the test settles by hand.
struct ImportSettingsModelRig {
    // Null until the matching service is called, and replaced by each further call, so only the
    // latest request can be settled.
    std::shared_ptr<QPromise<int>> count;
    std::shared_ptr<QPromise<Outcome>> undo;
    int undos = 0;
    // The lambdas capture the rig itself, so it must stay in place and outlive any call the model
    // makes.
    ImportSettingsModel::Services services()
    {
        auto counting = [this] {
            count = std::make_shared<QPromise<int>>();
            count->start();
            return count->future();
        };
        auto undoing = [this] {
            ++undos;
            undo = std::make_shared<QPromise<Outcome>>();
            undo->start();
            return undo->future();
        };
        // Both kinds of undo share one counting and one undoing lambda; a count asked for one kind
        // overwrites the promise of the other.
        return {counting, undoing, counting, undoing};
    }
};

TEST(ImportSettingsModelFlow, CountIsAwaitedWithTheButtonDisabledThenTheUndoReports)
{
    ImportSettingsModelRig rig;
    ImportSettingsModel model(rig.services());
    QSignalSpy asked(&model, &ImportSettingsModel::confirmationRequested);
    QSignalSpy results(&model, &ImportSettingsModel::resultReady);

    model.askUndo(Undo::notes);
    EXPECT_FALSE(model.canAskUndo(Undo::notes));
    // The button is disabled per kind, so waiting for the Notes count leaves flomo available.
    EXPECT_TRUE(model.canAskUndo(Undo::flomo));
    rig.count->addResult(0);
    rig.count->finish();
    QCoreApplication::processEvents();
    EXPECT_TRUE(model.canAskUndo(Undo::notes));
    ASSERT_EQ(asked.size(), 1);
    // A count of zero still asks for confirmation. The text is the signal's third argument.
    EXPECT_EQ(asked[0][2].toString(), "没有找到可撤销的备忘录导入批次。");

    // Called without asking first: the model starts this undo without a preceding count.
    model.confirmUndo(Undo::flomo);
    rig.undo->addResult(Outcome{0, 4});
    rig.undo->finish();
    QCoreApplication::processEvents();
    ASSERT_EQ(results.size(), 1);
    EXPECT_EQ(results[0][0].toString(), "已将 0 条 flomo 导入笔记移入回收站，4 条未能移入回收站");
}

TEST(ImportSettingsModelFlow, OutcomeAfterTheSheetClosedIsDropped)
{
    ImportSettingsModelRig rig;
    auto model = std::make_unique<ImportSettingsModel>(rig.services());
    model->askUndo(Undo::flomo);
    // Confirms while the count is still open, so two futures are unfinished when the model is
    // destroyed.
    model->confirmUndo(Undo::flomo);
    model.reset();
    rig.count->addResult(1);
    rig.count->finish();
    rig.undo->addResult(Outcome{1, 0});
    rig.undo->finish();
    QCoreApplication::processEvents();
    // The undo begun before the reset is the only one; the late count did not start another.
    EXPECT_EQ(rig.undos, 1);
}

} // namespace
