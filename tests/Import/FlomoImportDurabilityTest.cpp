#include "FlomoExportFixture.h"
#include "support/StorageTestKit.h"

#include "Core/Storage/Backup/BackupManager.h"
#include "Core/Storage/DataRootLock.h"
#include "Core/Storage/DayStore.h"
#include "Core/Storage/StartupRecovery.h"

#include <QDirIterator>
#include <QProcess>
#include <QRandomGenerator>
#include <gtest/gtest.h>

using FlomoExportFixture::memoHtml;
using FlomoExportFixture::pngBytes;

namespace {

// Every file of each day folder is a memo or a file one of its memos lists, and every file
// a memo lists is there.
void expectEveryDayFileListed(const QString &root, const std::string &label)
{
    DayStore store{DiskPaths(root)};
    for (const QDate &day : store.listDayFolders()) {
        QSet<QString> listed;
        for (const Memo &memo : store.listMemos(day)) {
            for (const QString &name : memo.attachments())
                listed.insert(name);
        }
        QSet<QString> present;
        for (const QString &name : QDir(store.paths().dayDir(day)).entryList(QDir::Files | QDir::Hidden)) {
            if (!name.endsWith(QLatin1String(".md")))
                present.insert(name);
        }
        EXPECT_EQ(present, listed) << label << ", " << day.toString(Qt::ISODate).toStdString();
    }
}

// Scratch an import may leave: notes of saves in progress and temporary files.
QStringList scratchBelow(const QString &root)
{
    QStringList found;
    QDirIterator files(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString path = files.next();
        const QString name = files.fileName();
        if (name.startsWith(QLatin1String("attachment-save-")) || name.endsWith(QLatin1String(".tmp")))
            found.append(path.mid(root.size() + 1));
    }
    return found;
}

// The application dies after any file step of a flomo import, one step after the other;
// after a restart's recovery every file in a day is listed by one of its memos, and no
// scratch is left. A memo whose media were saved before it died is simply not there.
TEST(FlomoImportDurability, EveryStepOfAnImportCanBeCutShortWithoutLeavingAFileNoMemoLists)
{
    const QString writer = QStringLiteral(ZAVELO_BINARY_DIR "/tests/ImportCrashWriter");
    ASSERT_TRUE(QFileInfo(writer).isExecutable()) << writer.toStdString();
    TempRoot temp;
    const QDate day(2024, 1, 2);
    const QString fixture = temp.filePath(QStringLiteral("fixture"));
    temp.write(QStringLiteral("fixture/") + StorageTestKit::dayRelative(day, QStringLiteral("001.md")),
               MemoStore::markdownDocument(StorageTestKit::memo(1, QStringLiteral("twin"))).toUtf8());

    // Incompressible, past the writer's read limit: copied in pieces.
    QByteArray video("\0\0\0\x18" "ftypmp42", 12);
    QRandomGenerator noise(5);
    while (video.size() < 6000)
        video.append(char(noise.generate() & 0xFF));
    temp.write("export/file/a.png", pngBytes('a'));
    temp.write("export/file/b.png", pngBytes('b'));
    temp.write("export/file/c.png", pngBytes('c'));
    temp.write("export/file/v.mp4", video);
    temp.write("export/index.html", FlomoExportFixture::page({
                                        memoHtml("2024-01-02 09:00", "<p>one</p>", {"file/a.png", "file/b.png"}),
                                        memoHtml("2024-01-02 10:00", "<p>two</p>", {"file/v.mp4", "file/a.png"}),
                                        memoHtml("2024-01-02 11:00", "<p>twin</p>", {"file/c.png"}),
                                        memoHtml("2024-03-05 10:00", "<p>three</p>"),
                                    })
                                        .toUtf8());

    const QString runs = temp.filePath(QStringLiteral("runs"));
    QProcess process;
    process.start(writer, {fixture, runs, temp.filePath(QStringLiteral("export/index.html"))});
    ASSERT_TRUE(process.waitForFinished(300000));
    ASSERT_EQ(process.exitCode(), 0) << process.readAllStandardOutput().toStdString();
    const QList<QByteArray> lines = process.readAllStandardOutput().trimmed().split('\n');
    ASSERT_TRUE(lines.last().endsWith(" done"));
    EXPECT_GE(lines.size(), 10) << "every media file and memo takes a few steps";

    for (const QByteArray &line : lines) {
        const QByteArray steps = line.split(' ').first();
        const std::string label = "import stopped after step " + steps.toStdString();
        const QString root = runs + QLatin1Char('/') + QString::fromLatin1(steps) + QStringLiteral("/data");

        // The restart, holding the root: the sweep of temporary files the application starts
        // at once, and the recovery of the start-up maintenance.
        const DataRootLock lock(root);
        ASSERT_TRUE(lock.isHeld()) << label;
        DayStore store{DiskPaths(root)};
        const BackupManager backups(root, 3);
        StartupRecovery::removeLeftoverTemporaries(store.paths());
        StartupRecovery(store.paths(), store, backups).run();

        expectEveryDayFileListed(root, label);
        EXPECT_EQ(scratchBelow(root), QStringList()) << label;
        if (line.endsWith(" done")) {
            const QList<Memo> memos = store.listMemos(day);
            ASSERT_EQ(memos.size(), 3) << label;
            EXPECT_EQ(memos[0].attachments().size(), 2) << "two";
            EXPECT_EQ(memos[1].attachments().size(), 2) << "one";
            EXPECT_EQ(memos[2].attachments().size(), 1) << "the twin, completed";
            EXPECT_EQ(store.listMemos(QDate(2024, 3, 5)).size(), 1) << label;
        }
        if (::testing::Test::HasFailure())
            return;
    }
}

} // namespace
