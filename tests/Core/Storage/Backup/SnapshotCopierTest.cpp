#include "Core/Storage/Backup/SnapshotCopier.h"

#include "BackupFixtures.h"
#include "Core/Storage/Backup/CancellationError.h"
#include "Core/Storage/UniqueFd.h"
#include "support/TempRoot.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <mutex>
#include <sys/ioctl.h>

// Drafts are saved beside the write queue while the snapshot holds it, and a draft save
// waits for the hold: so it is held for one draft's copy at a time, never for the other
// files of the drafts folder (a film someone put there, a recording), whatever their size.
// A send is written only once the draft naming it is on the disk.
TEST(SnapshotCopier, HoldsDraftSavesForOneDraftsCopyAtATimeAndForNothingElse)
{
    TempRoot temp;
    const struct {
        const char *path;
        bool draft;
    } files[] = {
        {".drafts/quick-input.json", true},
        {".drafts/focus-id-6d656d6f.json", true},
        {".drafts/focus-2024-03-05-001.json", true},
        {".drafts/film.mov", false},
        {".drafts/focus-notes.txt", false},
        {".drafts/recordings/voice.m4a", false},
        {"2024-03-05/001.md", false},
    };
    for (const auto &file : files)
        temp.write(QStringLiteral("root/") + file.path, QByteArray(file.path) + " content");
    const QString snapshot = temp.filePath("snapshot");
    ASSERT_TRUE(QDir().mkpath(snapshot));

    // What each hold copied: the snapshot's files before and after it.
    const auto copied = [&] {
        QSet<QString> names;
        for (const QString &folder : {QStringLiteral(".drafts"), QStringLiteral(".drafts/recordings")}) {
            for (const QString &name : QDir(snapshot + "/" + folder).entryList(QDir::Files | QDir::Hidden))
                names.insert(folder + "/" + name);
        }
        return names;
    };
    std::mutex lock;
    QList<QStringList> holds;
    const SnapshotCopier::DraftHold hold = [&](const std::function<void()> &copy) {
        const std::lock_guard guard(lock);
        const QSet<QString> before = copied();
        copy();
        QStringList during = (copied() - before).values();
        during.sort();
        holds.append(during);
    };
    SnapshotCopier(temp.filePath("root"), {}, false, {}, hold).copy(snapshot);

    QList<QStringList> expected;
    for (const auto &file : files) {
        if (file.draft)
            expected.append(QStringList{file.path});
        EXPECT_EQ(temp.read(QStringLiteral("snapshot/") + file.path), QByteArray(file.path) + " content") << file.path;
    }
    std::sort(holds.begin(), holds.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(holds, expected) << "one hold per draft, holding its copy alone";
}

// A large file someone put into the data root takes seconds to copy where the file system
// cannot clone it; a quit meanwhile ends the copy between two pieces rather than wait.
TEST(SnapshotCopier, AStopEndsTheCopyOfALargeFileBetweenTwoPieces)
{
    TempRoot temp;
    temp.write(QStringLiteral("root/.drafts/film.mov"), QByteArray(4 * 1024 * 1024, 'f'));
    const QString snapshot = temp.filePath("snapshot");
    ASSERT_TRUE(QDir().mkpath(snapshot));
    {
        temp.write(QStringLiteral("clone-probe"), QByteArray("x"));
        const UniqueFd from(::open(QFile::encodeName(temp.filePath("clone-probe")).constData(), O_RDONLY | O_CLOEXEC));
        const UniqueFd to(
            ::open(QFile::encodeName(temp.filePath("clone-made")).constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600));
        if (::ioctl(to.get(), FICLONE, from.get()) == 0)
            GTEST_SKIP() << "this file system clones files: a copy takes no time to stop";
    }

    const QString copied = snapshot + "/.drafts/film.mov";
    // The stop comes once the first piece of the film is in the snapshot.
    const CancellationError::StopRequest stopOnceBegun = [&] { return QFileInfo(copied).size() > 0; };
    EXPECT_THROW(SnapshotCopier(temp.filePath("root"), {}, false, stopOnceBegun).copy(snapshot), CancellationError);
    EXPECT_LT(QFileInfo(copied).size(), 4 * 1024 * 1024) << "the copy ended at the stop, not at the file's end";
}
