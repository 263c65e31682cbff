/*
 * Builds a tag's menu in two steps: entries() filters one fixed table by the tag's Context, and
 * populate() turns the rows that remain into QMenu actions. The pin state, colour and emoji decide
 * which rows stay; the table fixes order and wording. A chosen row reports its Action through the
 * callback, so nothing here changes a tag.
 */
#include "Browser/Sidebar/TagManagementMenu.h"

#include <QAction>
#include <QMenu>

namespace TagManagementMenu {

namespace {

enum class Condition { always, pinned, notPinned, hasColor, hasEmoji };

struct Row {
    Entry entry;
    Condition condition = Condition::always;
};

bool holds(Condition condition, const Context &context)
{
    switch (condition) {
    case Condition::always:
        return true;
    case Condition::pinned:
        return context.pinned;
    case Condition::notPinned:
        return !context.pinned;
    case Condition::hasColor:
        return context.hasColor;
    case Condition::hasEmoji:
        return context.hasEmoji;
    }
    return false;
}

// The two togglePin rows carry opposite conditions, so exactly one shows. Each group between
// separators has an unconditional row or that pair, so separators never meet: with nothing set, 9
// of the 12 rows remain.
const QList<Row> &rows()
{
    static const QList<Row> table = {
        {{Action::togglePin, QStringLiteral("取消置顶")}, Condition::pinned},
        {{Action::togglePin, QStringLiteral("置顶")}, Condition::notPinned},
        {{Action::separator, {}}},
        {{Action::setColor, QStringLiteral("设置颜色")}},
        {{Action::setEmoji, QStringLiteral("设置 emoji")}},
        {{Action::clearColor, QStringLiteral("清除颜色")}, Condition::hasColor},
        {{Action::clearEmoji, QStringLiteral("清除 emoji")}, Condition::hasEmoji},
        {{Action::separator, {}}},
        {{Action::rename, QStringLiteral("重命名标签")}},
        {{Action::merge, QStringLiteral("合并到...")}},
        {{Action::separator, {}}},
        {{Action::remove, QStringLiteral("删除标签"), true}},
    };
    return table;
}

} // namespace

QList<Entry> entries(const Context &context)
{
    QList<Entry> result;
    for (const Row &row : rows()) {
        if (holds(row.condition, context))
            result.append(row.entry);
    }
    return result;
}

void populate(QMenu &menu, const QList<Entry> &entries, const std::function<void(Action)> &chosen)
{
    for (const Entry &entry : entries) {
        if (entry.action == Action::separator) {
            menu.addSeparator();
            continue;
        }
        QAction *action = menu.addAction(entry.text);
        const Action picked = entry.action;
        // The callback and action are captured by value, because the click comes after this
        // function has returned.
        QObject::connect(action, &QAction::triggered, &menu, [chosen, picked] { chosen(picked); });
    }
}

} // namespace TagManagementMenu
