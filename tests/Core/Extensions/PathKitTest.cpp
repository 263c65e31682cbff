/*
 * Checks how PathKit splits a path into last component, extension and the rest, with each table
 * row run through both extension functions so that their answers stay consistent.
 */
#include "Core/Extensions/PathKit.h"

#include <gtest/gtest.h>

TEST(PathKit, ExtensionRules)
{
    struct Case {
        const char *name;
        const char *extension;
        const char *withoutExtension;
    };
    // Only a dot inside the last component, neither leading it nor ending it, starts an extension:
    // "/a.b/c" has none.
    const Case cases[] = {
        {"photo.JPG", "JPG", "photo"},
        {"archive.tar.gz", "gz", "archive.tar"},
        {".hidden", "", ".hidden"},
        {".hidden.txt", "txt", ".hidden"},
        {"noext", "", "noext"},
        {"trailing.", "", "trailing."},
        {"/a.b/c", "", "/a.b/c"},
        {"/a/b/001.md", "md", "/a/b/001"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(PathKit::pathExtension(QString::fromUtf8(c.name)), QString::fromUtf8(c.extension)) << c.name;
        EXPECT_EQ(PathKit::deletingPathExtension(QString::fromUtf8(c.name)), QString::fromUtf8(c.withoutExtension)) << c.name;
    }
    EXPECT_EQ(PathKit::lastPathComponent(QStringLiteral("/root/2024-01-05/")), QStringLiteral("2024-01-05"));
}
