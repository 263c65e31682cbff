/*
 * Saves bytes into a day folder and checks the generated name, the stored content and the
 * refusals. A successful save returns the new name, a refused one returns no value, and the folder
 * is then checked for leftovers.
 */
#include "Core/Storage/AttachmentStorage.h"

#include "Core/Storage/DataWriteCoordinator.h"
#include "support/TempRoot.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

TEST(AttachmentStorage, SavesBytesUnderAFreshLowerCaseUuidName)
{
    TempRoot root;
    const QString folder = root.filePath(QStringLiteral("2024-03-05"));
    // Five groups of lower-case hex digits; %1 in the patterns below stands for it.
    const QString uuid = QStringLiteral("[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}");
    const struct {
        // The extension is taken over unchanged, so M4A stays in capitals, and without one the
        // name ends after the UUID, with no dot.
        std::optional<QString> extension;
        QString pattern;
    } cases[] = {
        {QStringLiteral("png"), QStringLiteral("^%1\\.png$").arg(uuid)},
        {QStringLiteral("M4A"), QStringLiteral("^%1\\.M4A$").arg(uuid)},
        {std::nullopt, QStringLiteral("^%1$").arg(uuid)},
        {QStringLiteral(""), QStringLiteral("^%1\\.$").arg(uuid)},
    };
    for (const auto &c : cases) {
        const std::optional<QString> name = AttachmentStorage::save(QByteArray("bytes"), c.extension, folder);
        ASSERT_TRUE(name.has_value());
        EXPECT_TRUE(QRegularExpression(c.pattern, QRegularExpression::UseUnicodePropertiesOption).match(*name).hasMatch())
            << name->toStdString();
        EXPECT_EQ(root.read(QStringLiteral("2024-03-05/") + *name), QByteArray("bytes"));
    }
    // One file for each of the four saves: no name was reused and no temporary file stayed behind.
    EXPECT_EQ(root.files().size(), 4);
}

TEST(AttachmentStorage, RefusesUnsafeNamesAndFrozenRootsWithoutWriting)
{
    TempRoot root;
    const QString folder = root.filePath(QStringLiteral("2024-03-05"));
    EXPECT_EQ(AttachmentStorage::save(QByteArray("x"), QStringLiteral("a/b"), folder), std::nullopt);
    EXPECT_EQ(AttachmentStorage::save(QByteArray("x"), QStringLiteral("a\\b"), folder), std::nullopt);
    EXPECT_TRUE(root.files().isEmpty());

    // The day folder's parent is the root: its frozen writer refuses the save.
    DataWriteCoordinator::shared(root.path()).freeze();
    // The trailing slash must not hide the parent: the root still has to be found from this path
    // for its freeze to apply.
    EXPECT_EQ(AttachmentStorage::save(QByteArray("x"), QStringLiteral("png"), folder + QStringLiteral("/")), std::nullopt);
    EXPECT_TRUE(root.files().isEmpty());
}

} // namespace
