#pragma once

#include "Core/Models/Memo.h"

#include <QDate>
#include <QFuture>
#include <QString>
#include <functional>

// Everything a memo card reports. The card never writes a file: each change leaves through
// one of these. The optional actions are empty when the host does not offer them, and the
// card then hides what would start them.
struct MemoCardCallbacks {
    // A changed memo to store.
    std::function<void(const Memo &memo)> onUpdate;
    // Saves `memo` against `baseline`, the copy the edit started from; the future fails
    // when the save fails (a conflict included).
    std::function<QFuture<void>(const Memo &memo, const Memo &baseline)> onSave;
    std::function<void()> onDelete;
    // A file to add to the memo.
    std::function<void(const QString &filePath)> onImportAttachment;

    std::function<void()> onShowHistory;
    std::function<void()> onTogglePin;
    std::function<void()> onToggleLock;
    // Whether the composer took the memo for editing.
    std::function<bool(const Memo &memo)> onEditInInput;
    std::function<void(const QString &message)> onError;
    // Moves the memo to that day.
    std::function<void(const QDate &day)> onChangeDate;
    std::function<void(const QString &tag)> onTagClick;
};
