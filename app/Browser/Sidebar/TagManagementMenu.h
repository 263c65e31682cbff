#pragma once

#include <QList>
#include <QString>
#include <functional>

class QMenu;

// The actions menu of one tag as data, which tests read, and the QMenu built from it.
// Each row of the fixed table has a text and the condition under which it shows; the
// separators are rows too.
namespace TagManagementMenu {

enum class Action { togglePin, setColor, setEmoji, clearColor, clearEmoji, rename, merge, remove, separator };

// What the conditions of the rows look at.
struct Context {
    bool pinned = false;
    bool hasColor = false;
    bool hasEmoji = false;
};

struct Entry {
    Action action = Action::separator;
    QString text;       // empty for a separator
    bool destructive = false;

    bool operator==(const Entry &) const = default;
};

// The rows shown for `context`, in menu order.
QList<Entry> entries(const Context &context);

// Fills `menu` with `entries`; choosing one calls `chosen` with its action.
void populate(QMenu &menu, const QList<Entry> &entries, const std::function<void(Action)> &chosen);

} // namespace TagManagementMenu
