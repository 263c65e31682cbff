/*
 * Pins down how DiskPaths turns a root folder, a date and a memo number into paths, and how it
 * reads a number back out of a memo file name. Most checks are plain string comparisons on a
 * made-up root such as /data, so they need nothing on disk. Only the default root test touches
 * real files, inside a temporary folder that stands in for the home folder.
 */
#include "Core/Storage/DiskPaths.h"

#include "support/HomeOverride.h"
#include "support/TempRoot.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

TEST(DiskPaths, MemoFileNamesAreZeroFilledToThreeDigits)
{
    const DiskPaths paths(QStringLiteral("/data"));
    const QDate day(2024, 3, 5);
    // Three digits is a minimum width, not a limit: 7 gains two zeros, while 1000 keeps its four
    // digits instead of being cut or refused.
    const struct {
        int seq;
        const char *path;
    } cases[] = {
        {7, "/data/2024-03-05/007.md"},
        {42, "/data/2024-03-05/042.md"},
        {999, "/data/2024-03-05/999.md"},
        {1000, "/data/2024-03-05/1000.md"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(paths.memoPath(day, c.seq), QString::fromUtf8(c.path)) << c.seq;
}

// Every reader of memo file names (day listings, the health check, the watcher, the orphan
// finder) goes through this one reading.
TEST(DiskPaths, OnlyDigitsWithAnOptionalSignBeforeMdNameAMemo)
{
    // Reading is looser than writing: 7.md and +7.md give 7 just as 007.md does, so several names
    // can share one number. Numbers start at 1, and 2147483647 is the largest a 32-bit int holds;
    // one more must give nullopt, not a wrapped value.
    const struct {
        const char *name;
        std::optional<int> number;
    } cases[] = {
        {"007.md", 7},
        {"7.md", 7},
        {"+7.md", 7},
        {"1000.md", 1000},
        {"2147483647.md", 2147483647},
        {" 7.md", std::nullopt},
        {"7 .md", std::nullopt},
        {"\t7.md", std::nullopt},
        {"0.md", std::nullopt},
        {"000.md", std::nullopt},
        {"-3.md", std::nullopt},
        {"+.md", std::nullopt},
        {".md", std::nullopt},
        {"7a.md", std::nullopt},
        {"0x7.md", std::nullopt},
        {"７.md", std::nullopt},
        {"007.MD", std::nullopt},
        {"007.md.tmp", std::nullopt},
        {"2147483648.md", std::nullopt},
        {"99999999999999999999999.md", std::nullopt},
    };
    for (const auto &c : cases)
        EXPECT_EQ(DiskPaths::memoNumber(QString::fromUtf8(c.name)), c.number) << c.name;
}

TEST(DiskPaths, DayFolderHoldsTheAttachmentsAndHiddenFoldersSitBesideTheDays)
{
    const DiskPaths paths(QStringLiteral("/data"));
    for (const QDate day : {QDate(2024, 3, 5), QDate(2024, 3, 6), QDate(987, 12, 31)}) {
        EXPECT_EQ(paths.attachmentDir(day), paths.dayDir(day));
    }
    EXPECT_EQ(paths.dayDir(QDate(2024, 3, 5)), QStringLiteral("/data/2024-03-05"));
    // The year is filled to four digits, so 987 becomes 0987 and day folder names keep one length.
    EXPECT_EQ(paths.dayDir(QDate(987, 12, 31)), QStringLiteral("/data/0987-12-31"));
    EXPECT_EQ(paths.configDir(), QStringLiteral("/data/_config"));
    EXPECT_EQ(paths.trashDir(), QStringLiteral("/data/.trash"));
    EXPECT_EQ(paths.versionsDir(), QStringLiteral("/data/.versions"));
    EXPECT_EQ(paths.updatesDir(), QStringLiteral("/data/.updates"));
    EXPECT_EQ(paths.metaDir(), QStringLiteral("/data/.meta"));
}

TEST(DiskPaths, RootIsKeptAsGiven)
{
    for (const char *root : {"/data/", "/data/../other", "/tmp/link-to-data"}) {
        const DiskPaths paths(QString::fromUtf8(root));
        EXPECT_EQ(paths.rootPath(), QString::fromUtf8(root));
    }
    // The trailing slash stays in rootPath() but must not be doubled in paths built from it.
    EXPECT_EQ(DiskPaths(QStringLiteral("/data/")).trashDir(), QStringLiteral("/data/.trash"));
}

// The default root lies in the home folder. Naming it makes nothing: a start first looks at
// what a restore cut short left beside a missing root, and only then makes it.
TEST(DiskPaths, DefaultRootLiesInTheHomeFolderAndIsNotMadeByNamingIt)
{
    TempRoot home;
    {
        // The inner block ends this override before the second one below begins.
        HomeOverride override(home.path());
        const DiskPaths first = DiskPaths::defaultPaths();
        EXPECT_EQ(first.rootPath(), home.path() + QStringLiteral("/ZaveloData"));
        EXPECT_FALSE(QFileInfo::exists(first.rootPath()));
        // With the folder now present, asking again must give an equal value and leave its content
        // untouched.
        home.write(QStringLiteral("ZaveloData/keep.txt"), QByteArray("x"));
        EXPECT_EQ(DiskPaths::defaultPaths(), first);
        EXPECT_EQ(home.read(QStringLiteral("ZaveloData/keep.txt")), QByteArray("x"));
    }
    // No folder can be made beneath a plain file, so this shows the path is named even where
    // creating it would fail.
    home.write(QStringLiteral("blocked"), QByteArray("a file, not a folder"));
    HomeOverride override(home.filePath(QStringLiteral("blocked")));
    EXPECT_EQ(DiskPaths::defaultPaths().rootPath(), home.filePath(QStringLiteral("blocked/ZaveloData")));
}

} // namespace
