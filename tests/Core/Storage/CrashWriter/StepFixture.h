#pragma once

#include "Core/Storage/Backup/BackupFolder.h"
#include "Core/Storage/DayStore.h"
#include "Core/Storage/FileKit.h"

#include <QDir>

// The data root the step-wise kills start from, built once through the stores and copied
// for every run: two days, memos with attachments of their own and one they share, a memo
// in the trash with its attachment, and a full backups folder, so that every operation
// moves files and a backup prunes.
namespace StepFixture {

inline const QDate day1(2024, 3, 5);
inline const QDate day2(2024, 3, 6);
inline constexpr int maxBackups = 3;

// The bodies of the fixture's memos, one each.
inline const QStringList bodies{QStringLiteral("trash me"), QStringLiteral("move me"), QStringLiteral("shares"),
                                QStringLiteral("already there"), QStringLiteral("restore me")};

// The body of a memo the restore of a backup finds written after that backup: only the
// journal from before the restore holds it, the restored one does not.
inline const QString afterTheBackup = QStringLiteral("after the backup");

// What the operations act on.
struct Memos {
    Memo toTrash;
    Memo toMove;
    DayStore::TrashEntry toRestore;
};

inline void putFile(const DiskPaths &paths, const QDate &day, const QString &name, const QByteArray &content)
{
    FileKit::makePath(paths.dayDir(day));
    FileKit::writeAtomically(paths.dayDir(day) + QLatin1Char('/') + name, content);
}

// Builds the fixture in the empty root of `store`.
inline void build(DayStore &store)
{
    const DiskPaths &paths = store.paths();
    putFile(paths, day1, QStringLiteral("trashed.png"), "t");
    putFile(paths, day1, QStringLiteral("moved.png"), "m");
    putFile(paths, day1, QStringLiteral("shared.png"), "s");
    putFile(paths, day1, QStringLiteral("restored.png"), "r");
    store.createMemo(
        day1, {.body = bodies.at(0), .attachments = {QStringLiteral("trashed.png"), QStringLiteral("shared.png")}});
    store.createMemo(
        day1, {.body = bodies.at(1), .attachments = {QStringLiteral("moved.png"), QStringLiteral("shared.png")}});
    store.createMemo(day1, {.body = bodies.at(2), .attachments = {QStringLiteral("shared.png")}});
    store.createMemo(day2, {.body = bodies.at(3)});
    const Memo toRestore =
        store.createMemo(day1, {.body = bodies.at(4), .attachments = {QStringLiteral("restored.png")}});
    store.trashMemo(day1, toRestore);

    const QString backups = QDir(paths.rootPath()).filePath(QStringLiteral(".backups"));
    FileKit::makePath(backups);
    for (int day = 1; day <= maxBackups; ++day) {
        const QDateTime made(QDate(2024, 1, day), QTime(8, 0));
        FileKit::writeAtomically(backups + QLatin1Char('/')
                                     + BackupFolder::uniqueArchiveName(BackupArchiveKind::automatic, made),
                                 "an older archive");
    }
}

// The memos of a root built by build().
inline Memos find(const DayStore &store)
{
    Memos memos;
    for (const Memo &memo : store.listMemos(day1)) {
        if (memo.body == bodies.at(0))
            memos.toTrash = memo;
        else if (memo.body == bodies.at(1))
            memos.toMove = memo;
    }
    for (const DayStore::TrashEntry &entry : store.listTrash()) {
        if (entry.memo.body == bodies.at(4))
            memos.toRestore = entry;
    }
    return memos;
}

} // namespace StepFixture
