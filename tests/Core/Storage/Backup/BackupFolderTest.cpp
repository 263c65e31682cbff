/*
 * Checks how BackupFolder names, lists, dates and prunes archives, using files of a few bytes in
 * temporary folders in place of real zips. Names are built from chosen moments and file times are
 * set separately, so a test can make the two disagree. The listing order comes from the names,
 * while the last backup date is the file time of the entry listed first.
 */
#include "Core/Storage/Backup/BackupFolder.h"
#include "support/TempRoot.h"

#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

// ReadWrite opens the file without emptying it. A failed ASSERT_TRUE returns from this helper
// alone: the failure is recorded, but the calling test goes on.
void setModified(const TempRoot &root, const QString &name, const QDateTime &date)
{
    QFile file(root.filePath(name));
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.setFileTime(date, QFileDevice::FileModificationTime));
}

// Two calls with one date give two names, so a caller has to keep the result to find its file
// again.
QString automaticName(const QDateTime &date)
{
    return BackupFolder::uniqueArchiveName(BackupArchiveKind::automatic, date);
}

QStringList names(const QList<BackupFile> &files)
{
    QStringList result;
    for (const BackupFile &file : files)
        result.append(file.name);
    return result;
}

} // namespace

TEST(BackupFolderTest, OnlyVisibleEntriesWithTheExactZipExtensionAreArchives)
{
    TempRoot root;
    root.write("a.zip", QByteArray("12345"));
    root.write(".zavelo-archive-0A.partial", QByteArray("x"));
    root.write(".hidden.zip", QByteArray("x"));
    root.write("notes.txt", QByteArray("x"));
    // The extension is compared with its case, so this one is no archive.
    root.write("B.ZIP", QByteArray("x"));

    const QList<BackupFile> files = BackupFolder(root.path()).list();
    ASSERT_EQ(names(files), QStringList{"a.zip"});
    EXPECT_EQ(files.first().size, 5);
    EXPECT_TRUE(files.first().date.isValid());

    // A folder that does not exist reads as an empty one, without an error and without a date.
    EXPECT_TRUE(BackupFolder(root.filePath("missing")).list().isEmpty());
    EXPECT_FALSE(BackupFolder(root.filePath("missing")).lastBackupDate());
}

TEST(BackupFolderTest, ListsByNameNewestFirstWhateverTheFileDatesSay)
{
    TempRoot root;
    const QString first = automaticName(QDateTime(QDate(2024, 3, 1), QTime(9, 30, 15)));
    const QString second = automaticName(QDateTime(QDate(2024, 3, 2), QTime(8, 0, 0)));
    const QString manual =
        BackupFolder::defaultArchiveName(BackupArchiveKind::manual, QDateTime(QDate(2020, 1, 1), QTime(0, 0)));
    root.write(first, QByteArray("x"));
    root.write(second, QByteArray("x"));
    // The file times run against the names: the archive named for March 1 is dated June, the one
    // named for March 2 is dated January.
    setModified(root, first, QDateTime(QDate(2024, 6, 1), QTime(12, 0)));
    setModified(root, second, QDateTime(QDate(2024, 1, 1), QTime(12, 0)));

    BackupFolder folder(root.path());
    EXPECT_EQ(names(folder.list()), (QStringList{second, first}));
    // January, not the later June: the date belongs to the first entry by name.
    EXPECT_EQ(folder.lastBackupDate(), QDateTime(QDate(2024, 1, 1), QTime(12, 0)));

    // An archive made by hand under the manual suffix sorts before every automatic one.
    root.write(manual, QByteArray("x"));
    setModified(root, manual, QDateTime(QDate(2019, 5, 5), QTime(5, 5)));
    EXPECT_EQ(names(folder.list()), (QStringList{manual, second, first}));
    EXPECT_EQ(folder.lastBackupDate(), QDateTime(QDate(2019, 5, 5), QTime(5, 5)));
}

TEST(BackupFolderTest, ArchiveNamesCarryKindLocalTimestampAndAFreshUuid)
{
    const QDateTime moment(QDate(2024, 3, 5), QTime(9, 30, 15));
    EXPECT_EQ(BackupFolder::defaultArchiveName(BackupArchiveKind::automatic, moment),
              "zavelo-auto-2024-03-05_093015.zip");
    EXPECT_EQ(BackupFolder::defaultArchiveName(BackupArchiveKind::drive115, moment),
              "zavelo-115-2024-03-05_093015.zip");

    const QString a = automaticName(moment);
    const QString b = automaticName(moment);
    EXPECT_NE(a, b);
    // 30 characters up to the dash after the time, 36 of the UUID and 4 of ".zip" make 70.
    EXPECT_EQ(a.size(), 70);
    EXPECT_TRUE(a.startsWith("zavelo-auto-2024-03-05_093015-"));
    EXPECT_TRUE(BackupFolder::isSystemArchiveName(a));
    // Near misses: no UUID, the manual kind with the same UUID (mid(30) cuts off the automatic
    // prefix), the UUID's letters in lower case, and one character too many in front.
    for (const QString &other : {QStringLiteral("zavelo-auto-2024-03-05_093015.zip"),
                                 QStringLiteral("zavelo-manual-2024-03-05_093015-") + a.mid(30),
                                 a.toLower(), QStringLiteral("z") + a})
        EXPECT_FALSE(BackupFolder::isSystemArchiveName(other)) << other.toStdString();
}

TEST(BackupFolderTest, RetentionKeepsTheNewestOwnArchivesAndNeverTouchesOthersOrTheOneJustMade)
{
    TempRoot root;
    QStringList own;
    for (int day = 1; day <= 5; ++day) {
        // Prepending keeps the newest first, so own[0] is day 5 and own[4] is day 1.
        own.prepend(automaticName(QDateTime(QDate(2024, 3, day), QTime(9, 0))));
        root.write(own.first(), QByteArray("x"));
    }
    const QString handPlaced = QStringLiteral("zzz-mine.zip");
    root.write(handPlaced, QByteArray("x"));
    // Made by a machine whose clock ran behind: sorts below every other archive.
    const QString justMade = automaticName(QDateTime(QDate(2023, 1, 1), QTime(9, 0)));
    root.write(justMade, QByteArray("x"));

    // The archive just made takes one of the three places although it sorts last: days 5 and 4
    // fill the other two, and days 3, 2 and 1 go.
    BackupFolder(root.path()).prune(3, justMade);
    EXPECT_EQ(names(BackupFolder(root.path()).list()), (QStringList{handPlaced, own[0], own[1], justMade}));

    // Even a limit of zero spares the archive just made.
    BackupFolder(root.path()).prune(0, justMade);
    EXPECT_EQ(names(BackupFolder(root.path()).list()), (QStringList{handPlaced, justMade}));
}
