/*
 * Saves a month's Markdown through a chooser with scripted answers, and checks the result, the
 * file on disk and what the chooser was asked. The cases share one folder and one chooser, so the
 * checks after the loop see what all three left behind.
 */
#include "Editor/Sharing/MonthMarkdownSaver.h"

#include "support/QtTestPrinters.h"
#include "support/ScriptedSaveFileChooser.h"
#include "support/TempRoot.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

using Outcome = MonthMarkdownSaver::Outcome;

TEST(MonthMarkdownSaverTest, SavesWholeOrReportsWhy)
{
    TempRoot root;
    ScriptedSaveFileChooser chooser;
    const QString content = QStringLiteral("# 2025 年 3 月 Zavelo 记录\n");
    struct Case {
        std::optional<QString> answer;
        Outcome outcome;
    };
    const std::vector<Case> cases{
        {root.filePath(QStringLiteral("m.md")), Outcome::saved},
        {std::nullopt, Outcome::cancelled},
        {root.filePath(QStringLiteral("missing/m.md")), Outcome::failed},
    };
    for (const Case &c : cases) {
        chooser.answer = c.answer;
        // The callback must have run exactly once by the time save returns, for a cancelled panel
        // too.
        std::vector<MonthMarkdownSaver::Result> results;
        MonthMarkdownSaver::save(
            nullptr, content, 2025, 3, [&results](const MonthMarkdownSaver::Result &r) { results.push_back(r); },
            &chooser);
        ASSERT_EQ(results.size(), 1u);
        EXPECT_EQ(results.front().outcome, c.outcome);
        // A reason comes with a failure and with no other outcome.
        EXPECT_EQ(results.front().reason.isEmpty(), c.outcome != Outcome::failed);
    }
    EXPECT_EQ(root.files(), QStringList{QStringLiteral("m.md")});
    EXPECT_EQ(root.read(QStringLiteral("m.md")), content.toUtf8());
    // The chooser is told only of the file that was written, not of the failed path.
    EXPECT_EQ(chooser.saved(), std::vector<QString>{root.filePath(QStringLiteral("m.md"))});
    EXPECT_EQ(chooser.requests.front().title, QStringLiteral("导出 2025 年 3 月为 Markdown"));
    EXPECT_EQ(chooser.requests.front().proposedName, QStringLiteral("Zavelo_2025-03.md"));
}

} // namespace
