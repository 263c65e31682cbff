#pragma once

#include "Core/Storage/Search/MemoEntry.h"
#include "Editor/DayFeed/DayFeedSeams.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

class AttachmentManager;

// The HTML export of a batch selection: the page order, the proposed file name, the
// texts of its outcome and the atomic write of the page.
namespace BatchExport {

// Newest day first; memos of one day keep their feed order.
QList<MemoEntry> pageOrder(QList<MemoEntry> memos);
// "yyyy-MM-dd_HHmmss.html" of `now`.
QString proposedName(const QDateTime &now);
// "已导出 N 条到 <file name>".
QString successText(qsizetype count, const QString &path);
// "导出失败：<reason>".
QString failureText(const QString &reason);

// Writes the page to `path` whole or not at all (a temporary file renamed into place);
// the reason on failure. Blocking: run it on a worker thread.
std::optional<QString> writePage(const QString &path, const DayFeedSeams::HtmlPageWriter &writer,
                                 const QList<MemoEntry> &memos, const AttachmentManager &attachments,
                                 const QDateTime &now);

} // namespace BatchExport
