/*
 * Tests the tag menu in two stages: entries() turns a context of three flags into an ordered list
 * of rows, and populate() turns that list into the actions of a QMenu, with a callback for the
 * chosen one. Both stages are flattened to lists of texts by the same convention, so they can be
 * compared directly.
 */
#include "Browser/Sidebar/TagManagementMenu.h"

#include "support/QtTestPrinters.h"
#include "support/Utf8Text.h"

#include <QAction>
#include <QMenu>
#include <gtest/gtest.h>

namespace {

using Action = TagManagementMenu::Action;
using Utf8Text::l;

// The menu as one line: texts, "|" for a separator.
QStringList texts(const QList<TagManagementMenu::Entry> &entries)
{
    QStringList result;
    for (const auto &entry : entries)
        result.append(entry.action == Action::separator ? QStringLiteral("|") : entry.text);
    return result;
}

TEST(TagManagementMenu, ShowsItsRowsInOrderUnderTheirConditions)
{
    // As the rows show, the flags stand for pinned, has a colour and has an emoji, in that order.
    // The first swaps the text of the pin row; the other two each add a clear row.
    const struct {
        TagManagementMenu::Context context;
        QStringList menu;
    } cases[] = {
        {{false, false, false}, l({"置顶", "|", "设置颜色", "设置 emoji", "|", "重命名标签", "合并到...", "|", "删除标签"})},
        {{true, true, false},
         l({"取消置顶", "|", "设置颜色", "设置 emoji", "清除颜色", "|", "重命名标签", "合并到...", "|", "删除标签"})},
        {{false, false, true},
         l({"置顶", "|", "设置颜色", "设置 emoji", "清除 emoji", "|", "重命名标签", "合并到...", "|", "删除标签"})},
    };
    for (const auto &c : cases)
        EXPECT_EQ(texts(TagManagementMenu::entries(c.context)), c.menu);
    const auto all = TagManagementMenu::entries({true, true, true});
    EXPECT_TRUE(all.last().destructive);
    // Together with the line above, this leaves the delete row as the only destructive one.
    EXPECT_EQ(std::count_if(all.begin(), all.end(), [](const auto &entry) { return entry.destructive; }), 1);
}

TEST(TagManagementMenu, TheBuiltMenuMirrorsTheEntriesAndReportsTheChosenAction)
{
    const auto entries = TagManagementMenu::entries({false, true, true});
    QMenu menu;
    QList<Action> chosen;
    TagManagementMenu::populate(menu, entries, [&chosen](Action action) { chosen.append(action); });
    QStringList shown;
    for (QAction *action : menu.actions())
        shown.append(action->isSeparator() ? QStringLiteral("|") : action->text());
    EXPECT_EQ(shown, texts(entries));

    // Triggers two rows in the middle and at the end, so that an action bound to a neighbouring
    // entry would be noticed.
    for (QAction *action : menu.actions()) {
        if (action->text() == QStringLiteral("清除 emoji") || action->text() == QStringLiteral("删除标签"))
            action->trigger();
    }
    EXPECT_EQ(chosen, QList<Action>({Action::clearEmoji, Action::remove}));
}

} // namespace
