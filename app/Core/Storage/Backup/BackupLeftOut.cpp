/*
 * Turns the entries a backup left out into one line of Chinese text for the user, each path
 * followed by its reason in brackets.
 */
#include "Core/Storage/Backup/BackupLeftOut.h"

#include <QStringList>

QString BackupLeftOut::reasonText(Reason reason)
{
    switch (reason) {
    case Reason::symbolicLink: return QStringLiteral("符号链接");
    case Reason::specialFile: return QStringLiteral("特殊文件");
    case Reason::unreadable: return QStringLiteral("无法读取");
    }
    return {};
}

QString BackupLeftOut::describe(const QList<BackupLeftOut> &leftOut, int named)
{
    QStringList parts;
    for (const BackupLeftOut &entry : leftOut.mid(0, named))
        parts.append(entry.path + QStringLiteral("（") + reasonText(entry.reason) + QStringLiteral("）"));
    QString text = parts.join(QStringLiteral("、"));
    // The number is the total, not the rest: seven entries with `named` 5 end in "等 7 项".
    if (leftOut.size() > named)
        text += QStringLiteral(" 等 %1 项").arg(leftOut.size());
    return text;
}
