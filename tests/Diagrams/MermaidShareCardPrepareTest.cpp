/*
 * Checks that a share card stays in its rendering state until the diagrams in its text have been
 * prepared. A manual clock triggers the render.
 */
#include "Editor/MarkdownViews/MarkdownDiagramSeams.h"
#include "Editor/Sharing/MemoShareCardModel.h"
#include "support/ManualScheduler.h"

#include <gtest/gtest.h>

TEST(MermaidShareCardPrepareTest, PosterWaitsForTheDiagramSnapshotsOfItsBody)
{
    QStringList prepared;
    std::function<void()> finishPreparing;
    // The preparer stores the callback instead of calling it, which holds the model halfway for
    // the checks below.
    MarkdownDiagramSeams::setSnapshotPreparer([&](const QStringList &sources, std::function<void()> done) {
        prepared += sources;
        finishPreparing = std::move(done);
    });
    ManualScheduler clock;
    MemoImageContent content;
    content.bodyText = QStringLiteral("计划\n\n```mermaid\ngraph TD\n  甲-->乙\n```\n");
    content.date = QDate(2024, 5, 18);
    MemoShareCardModel model(content, clock.scheduler());
    model.render();
    clock.advance(MemoShareCardModel::renderDelay);

    EXPECT_EQ(prepared, QStringList{QStringLiteral("graph TD\n  甲-->乙")});
    EXPECT_TRUE(model.isRendering());
    ASSERT_TRUE(finishPreparing);
    finishPreparing();
    EXPECT_FALSE(model.isRendering());
    EXPECT_FALSE(model.image().isNull());
    // The preparer refers to this test's local variables, so it must be removed before they go.
    MarkdownDiagramSeams::setSnapshotPreparer({});
}
