#include "Settings/DataHealthChecker.h"

#include "Core/Concurrency/ProcessStop.h"
#include "Core/Concurrency/WorkerPool.h"
#include "Core/Extensions/DateFormatters.h"
#include "Core/Extensions/PathKit.h"
#include "Core/Markdown/MemoFrontmatterParser.h"
#include "Core/Storage/Backup/BackupManager.h"
#include "Core/Storage/DayStore.h"
#include "Core/Storage/FileKit.h"
#include "Core/Storage/ReadLimits.h"
#include "Core/Storage/RootFiles.h"
#include "Core/Storage/VersionStore.h"
#include "Editor/Media/ImageFileReader.h"

#include <QSet>
#include <algorithm>
#include <optional>
#include <vector>

namespace {

bool holdsMemoFile(const QList<FileKit::FolderEntry> &entries)
{
    return std::any_of(entries.begin(), entries.end(), [](const FileKit::FolderEntry &entry) {
        return PathKit::pathExtension(entry.name) == QLatin1String("md");
    });
}

} // namespace

struct DataHealthChecker::DayScan {
    int memoCount = 0;
    QStringList issues;
    QStringList present;
    QStringList referenced;
};

DataHealthChecker::DataHealthChecker(DiskPaths paths, const BackupManager &backups, std::function<QDateTime()> now)
    : m_paths(std::move(paths)), m_backups(backups), m_now(std::move(now))
{
}

QString DataHealthChecker::dayKey(const QDate &day)
{
    return DateFormatters::isoDate().string(QDateTime(day, QTime(12, 0)));
}

bool DataHealthChecker::isImage(const QString &fileName)
{
    static const QStringList extensions{QStringLiteral("jpg"),  QStringLiteral("jpeg"), QStringLiteral("png"),
                                        QStringLiteral("gif"),  QStringLiteral("heic"), QStringLiteral("webp")};
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    return dot >= 0 && extensions.contains(fileName.mid(dot + 1).toLower());
}

bool DataHealthChecker::decodesAsImage(const QString &path)
{
    return !ImageFileReader::read(path, probeImageSide).isNull();
}

bool DataHealthChecker::stopped() const
{
    return (m_stop && m_stop->load()) || ProcessStop::isRequested();
}

DataHealthChecker::DayScan DataHealthChecker::scanDay(const QDate &day) const
{
    DayScan scan;
    const QString key = dayKey(day);
    const QString folder = m_paths.dayDir(day);
    if (RootFiles::kindAt(folder) != FileKit::EntryKind::folder)
        return scan; // a file named like a day is no day
    const RootFiles files(m_paths.rootPath());
    QList<FileKit::FolderEntry> entries;
    try {
        entries = files.folderEntries(folder);
    } catch (const std::exception &) {
        // Its memos show nowhere else: this is where the user learns of them.
        scan.issues.append(QStringLiteral("无法读取日期目录：") + key);
        return scan;
    }
    if (!holdsMemoFile(entries))
        return scan; // only attachments: not a day of memos
    for (const FileKit::FolderEntry &entry : entries) {
        if (stopped())
            break;
        const QString &name = entry.name;
        const QString path = folder + QLatin1Char('/') + name;
        const QString entryKey = key + QLatin1Char('/') + name;
        if (PathKit::pathExtension(name) == QLatin1String("md")) {
            const std::optional<int> number = DiskPaths::memoNumber(name);
            if (!number) {
                scan.issues.append(QStringLiteral("异常 memo 文件名：") + name);
                continue;
            }
            std::optional<MemoFrontmatterParser::ParsedMemo> parsed;
            try {
                // A pipe or a device named like a memo is refused unread, never waited on.
                parsed = MemoFrontmatterParser::parse(files.readUtf8(path, ReadLimits::memoText));
            } catch (const std::exception &) {
            }
            if (!parsed) {
                scan.issues.append(QStringLiteral("无法解析 memo：") + entryKey);
                continue;
            }
            ++scan.memoCount;
            for (const QString &attachment : parsed->frontmatter.attachments) {
                scan.referenced.append(key + QLatin1Char('/') + attachment);
                // A name that is no plain file name is never looked up outside the day folder.
                if (!VersionStore::isSafeFilename(attachment) || !RootFiles::kindAt(folder + QLatin1Char('/') + attachment))
                    scan.issues.append(QStringLiteral("缺失附件：%1/%2 引用 %3")
                                           .arg(key, QStringLiteral("%1").arg(*number, 3, 10, QLatin1Char('0')),
                                                attachment));
            }
        } else if (name == QLatin1String("day.yaml")) {
            continue;
        } else {
            scan.present.append(entryKey);
            // A link is read through, as the feed shows it; the reader opens only a regular
            // file, without waiting, so a pipe or a device never holds the check.
            const bool readable = entry.kind == FileKit::EntryKind::file || entry.kind == FileKit::EntryKind::link;
            if (isImage(name) && (!readable || !decodesAsImage(path)))
                scan.issues.append(QStringLiteral("图片无法解码：") + entryKey);
        }
    }
    return scan;
}

DataHealthReport DataHealthChecker::check() const
{
    DataHealthReport report;
    const DayStore store(m_paths);
    // Every folder named as a day: each scan finds whether it holds memos, and whether it
    // can be read at all.
    const QList<QDate> days = store.listDayFolders();
    std::vector<DayScan> scans(size_t(days.size()));
    WorkerPool::shared().forEach(days.size(), [&](qsizetype index) {
        if (!stopped())
            scans[size_t(index)] = scanDay(days[index]);
    });

    QSet<QString> present;
    QSet<QString> referenced;
    for (const DayScan &scan : scans) {
        report.memoCount += scan.memoCount;
        report.issues.append(scan.issues);
        for (const QString &entry : scan.present)
            present.insert(entry);
        for (const QString &entry : scan.referenced)
            referenced.insert(entry);
    }
    QStringList orphans = (present - referenced).values();
    // Entry-key order, so the same data always lists the same orphans.
    orphans.sort();
    for (const QString &orphan : orphans.mid(0, listedOrphans))
        report.issues.append(QStringLiteral("孤立附件：") + orphan);
    report.attachmentCount = int(present.size());

    report.trashCount = int(store.listTrash().size());
    const QList<BackupFile> backups = m_backups.listBackups();
    report.backupCount = int(backups.size());
    if (backups.isEmpty())
        report.issues.append(QStringLiteral("没有可用备份"));
    else if (backups.first().date.secsTo(m_now()) > staleBackupSeconds)
        report.issues.append(QStringLiteral("最近备份超过 3 天"));
    return report;
}
