#pragma once

#include <QList>
#include <QString>

// An entry of the data root that a backup could not archive and left out, so that the
// backup goes on and the user is told instead of every backup failing on it.
struct BackupLeftOut {
    enum class Reason {
        // Followed, it could lead anywhere; an archive holding it could not be restored.
        symbolicLink,
        // A named pipe, socket or device: nothing to copy, and reading one may never end.
        specialFile,
        // A file or folder this user may not read.
        unreadable,
    };

    // Relative to the data root, with "/" between folders; a folder's ends with "/".
    QString path;
    Reason reason = Reason::unreadable;

    bool operator==(const BackupLeftOut &other) const = default;

    // "符号链接", "特殊文件", "无法读取".
    static QString reasonText(Reason reason);
    // "2024-03-05/a.md（符号链接）、2024-03-05/b（特殊文件）": the first `named` entries, then
    // "等 N 项" when there are more.
    static QString describe(const QList<BackupLeftOut> &leftOut, int named = 5);
};
