/*
 * Checks which archive entry names are refused: absolute paths, steps upwards, backslashes, and a
 * .backups or .updates folder at any depth.
 */
#include "Core/Storage/Backup/ArchiveEntryKit.h"

#include <gtest/gtest.h>

TEST(ArchiveEntryKitTest, EntryNamesThatLeaveTheFolderOrPlantBackupsOrUpdatesAreUnsafe)
{
    // Whole path parts count, not pieces of text: .backupsx and notes..md are accepted although
    // they contain .backups and two dots.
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
