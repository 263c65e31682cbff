#include "Core/Storage/Backup/ArchiveEntryKit.h"

#include <gtest/gtest.h>

TEST(ArchiveEntryKitTest, EntryNamesThatLeaveTheFolderOrPlantBackupsOrUpdatesAreUnsafe)
{
    const struct {
        QString name;
        bool unsafe;
    } cases[] = {
        {"2024-03-05/001.md", false},
        {".trash/2024-03-05-001/memo.md", false},
        {"_config/", false},
        {"notes..md", false},
        {"2024-03-05/.backupsx", false},
        {"/etc/passwd", true},
        {"../outside.md", true},
        {"2024-03-05/../../x", true},
        {"2024-03-05\\001.md", true},
        {".backups/zavelo-auto.zip", true},
        {"2024-03-05/.backups/x.zip", true},
        {".updates/install-request.json", true},
        {"a//.updates/", true},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ArchiveEntryKit::isUnsafeEntryName(c.name), c.unsafe) << c.name.toStdString();
}

TEST(ArchiveEntryKitTest, ReadsSymbolicLinksAndTheUnpackedTotalFromTheLongListing)
{
    const QStringList listing = ArchiveEntryKit::lines(QStringLiteral(
        "Archive:  /tmp/lake.zip\n"
        "Zip file size: 829 bytes, number of entries: 3\n"
        "drwxr-xr-x  3.0 unx        0 bx        0 stor 24-Mar-05 09:30 2024-03-05/\n"
        "-rw-r--r--  3.0 unx     1200 tx      300 defN 24-Mar-05 09:30 2024-03-05/001.md\n"
        "lrwxrwxrwx  3.0 unx        6 bx        6 stor 24-Mar-05 09:30 2024-03-05/link\n"
        "3 files, 1206 bytes uncompressed, 306 bytes compressed:  74.6%\n"));
    ASSERT_EQ(listing.size(), 6);
    EXPECT_FALSE(ArchiveEntryKit::isSymbolicLinkLine(listing[0]));
    EXPECT_FALSE(ArchiveEntryKit::isSymbolicLinkLine(listing[3]));
    EXPECT_TRUE(ArchiveEntryKit::isSymbolicLinkLine(listing[4]));
    EXPECT_EQ(ArchiveEntryKit::uncompressedTotal(listing), 1206);

    EXPECT_EQ(ArchiveEntryKit::uncompressedTotal({"1 file, 1 byte uncompressed, 1 byte compressed:  0.0%"}), 1);
    EXPECT_FALSE(ArchiveEntryKit::uncompressedTotal({"Archive:  x.zip", "Empty zipfile."}));
}
