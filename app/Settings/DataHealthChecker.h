#pragma once

#include "Core/Storage/DiskPaths.h"
#include "Settings/DataHealthReport.h"

#include <QDateTime>
#include <QString>
#include <atomic>
#include <functional>

class BackupManager;

// A read-only check of a data root: counts memos, attachment files, trash entries and
// backups, and lists unreadable day folders, badly named or unparsable memo files, missing
// attachments, undecodable images, files no memo names and a missing or stale backup. It
// repairs, moves and writes nothing. Blocking: run it off the main thread. Days are read
// in parallel on the worker pool; only regular files are opened (a pipe or a device named
// like a memo or an image never blocks the check), and images decode at a reduced size.
class DataHealthChecker {
public:
    static constexpr int listedOrphans = 20;
    static constexpr qint64 staleBackupSeconds = 259200;
    // Images are decoded to prove they can be, never at full size.
    static constexpr int probeImageSide = 64;

    DataHealthChecker(DiskPaths paths, const BackupManager &backups,
                      std::function<QDateTime()> now = &QDateTime::currentDateTime);

    // Stops early, with a partial report, once `stop` reads true or the process quits.
    void setStopFlag(const std::atomic_bool *stop) { m_stop = stop; }

    DataHealthReport check() const;

    static QString dayKey(const QDate &day);
    // jpg, jpeg, png, gif, heic, webp, in any case.
    static bool isImage(const QString &fileName);
    // Whether the file at the path decodes as an image, through a link as the feed reads
    // it; only regular files are opened.
    static bool decodesAsImage(const QString &path);

private:
    struct DayScan;
    DayScan scanDay(const QDate &day) const;
    bool stopped() const;

    DiskPaths m_paths;
    const BackupManager &m_backups;
    std::function<QDateTime()> m_now;
    const std::atomic_bool *m_stop = nullptr;
};
