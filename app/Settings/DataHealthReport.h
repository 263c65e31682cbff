#pragma once

#include <QString>
#include <QStringList>

// The outcome of one data health check: what was counted and one line per problem, in the
// order found.
struct DataHealthReport {
    static constexpr int listedIssues = 6;

    int memoCount = 0;
    int attachmentCount = 0;
    int trashCount = 0;
    int backupCount = 0;
    QStringList issues;

    bool isHealthy() const { return issues.isEmpty(); }
    // "状态良好" or "需要关注".
    QString title() const;
    // "问题 " and the number of issues, also when it is 0.
    QString issueCountText() const;
    // "笔记 N 条 · 附件 N 个 · 回收站 N 条 · 备份 N 份".
    QString countsText() const;
    // The first six issues, each as "• " + issue.
    QStringList listedIssueLines() const;

    bool operator==(const DataHealthReport &) const = default;
};
