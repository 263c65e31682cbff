/*
 * Sorts the picked memos, names the file and writes the page through QSaveFile, so `path` changes
 * only when commit() succeeds.
 */
#include "Editor/DayFeed/BatchExport.h"

#include "Core/Extensions/DateFormatters.h"
#include "Core/Storage/AttachmentManager.h"

#include <QFileInfo>
#include <QSaveFile>
#include <algorithm>

namespace BatchExport {

QList<MemoEntry> pageOrder(QList<MemoEntry> memos)
{
    std::stable_sort(memos.begin(), memos.end(),
                     [](const MemoEntry &a, const MemoEntry &b) { return a.date > b.date; });
    return memos;
}

QString proposedName(const QDateTime &now)
{
    return DateFormatters::fileNameTimestamp().string(now) + QStringLiteral(".html");
}

QString successText(qsizetype count, const QString &path)
{
    // The file name is filled in last, so a "%1" inside it is not taken for a placeholder.
    return QStringLiteral("已导出 %1 条到 %2").arg(count).arg(QFileInfo(path).fileName());
}

QString failureText(const QString &reason)
{
    return QStringLiteral("导出失败：") + reason;
}

std::optional<QString> writePage(const QString &path, const DayFeedSeams::HtmlPageWriter &writer,
                                 const QList<MemoEntry> &memos, const AttachmentManager &attachments,
                                 const QDateTime &now)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return file.errorString();
    if (!writer(file, memos, attachments, now)) {
        // The writer reports failure by returning false, possibly without a device error; the
        // fixed text then replaces the empty reason. Returning before commit() discards the
        // temporary file.
        const QString reason = file.errorString();
        file.cancelWriting();
        return reason.isEmpty() ? QStringLiteral("无法写入文件") : reason;
    }
    if (!file.commit())
        return file.errorString();
    return std::nullopt;
}

} // namespace BatchExport
