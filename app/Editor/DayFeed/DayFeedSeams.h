#pragma once

#include "Core/Storage/Search/MemoEntry.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <functional>

class AttachmentManager;
struct Memo;
class QDialog;
class QIODevice;
class QWidget;
class VersionStore;

// What the feed is built with from the subsystems around it. Each is optional: without a
// version sheet the cards offer no history, without a page writer there is no export.
namespace DayFeedSeams {

// The version history of one memo, as a window-modal dialog the feed opens. `onRestore`
// takes the restored memo's day; `onRestoreFailedAfterClose` why a restore failed that
// ended after the dialog was closed (while it is open it says so itself). Both are called
// whether or not the dialog still exists.
using VersionSheetFactory = std::function<QDialog *(
    const VersionStore &versions, const Memo &memo, const QDate &day,
    std::function<void(const QDate &restoredDay)> onRestore,
    std::function<void(const QString &reason)> onRestoreFailedAfterClose, QWidget *parent)>;

// Writes the HTML page of `memos`, in page order, to `out`; false on a write error. Runs on
// a worker thread.
using HtmlPageWriter = std::function<bool(QIODevice &out, const QList<MemoEntry> &memos,
                                          const AttachmentManager &attachments, const QDateTime &now)>;

// Asks `question` with a destructive "删除" and a "取消"; calls `onConfirm` only for "删除".
// May answer later (a window-modal box).
using Confirm = std::function<void(QWidget *parent, const QString &question, std::function<void()> onConfirm)>;

// The application's confirmation: a window-modal message box.
Confirm messageBoxConfirm();

} // namespace DayFeedSeams
