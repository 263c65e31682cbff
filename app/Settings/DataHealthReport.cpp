/*
 * Turns the counts and issues of a finished report into the Chinese texts shown to the user,
 * computed anew at each call.
 */
#include "Settings/DataHealthReport.h"

QString DataHealthReport::title() const
{
    return isHealthy() ? QStringLiteral("状态良好") : QStringLiteral("需要关注");
}

QString DataHealthReport::issueCountText() const
{
    return QStringLiteral("问题 %1").arg(issues.size());
}

QString DataHealthReport::countsText() const
{
    return QStringLiteral("笔记 %1 条 · 附件 %2 个 · 回收站 %3 条 · 备份 %4 份")
        .arg(memoCount)
        .arg(attachmentCount)
        .arg(trashCount)
        .arg(backupCount);
}

QStringList DataHealthReport::listedIssueLines() const
{
    QStringList lines;
    // mid stops at the list's end: 2 issues give 2 lines, 9 give 6.
    for (const QString &issue : issues.mid(0, listedIssues))
        lines.append(QStringLiteral("• ") + issue);
    return lines;
}
