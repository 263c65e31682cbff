/*
 * Checks that the folder for voice files ends up open to its owner alone, whether it has to be
 * made or is found with wider permissions, and that a symbolic link in its place is refused. The
 * steps share one root, and the link step relies on the "open" folder from the step before.
 */
#include "Core/Storage/FileError.h"
#include "support/TempRoot.h"
#include "Voice/PrivateVoiceFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

QFile::Permissions privateVoiceFolderModeOf(const QString &path)
{
    // The User bits repeat what the current user may do; without them the result can be compared
    // exactly with the owner-only mode.
    return QFileInfo(path).permissions() & ~(QFile::ReadUser | QFile::WriteUser | QFile::ExeUser);
}

const QFile::Permissions privateVoiceFolderOwnerOnly = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;

} // namespace

TEST(PrivateVoiceFolderTest, MakesOrTightensTheUsersOwnFolderAndRefusesALink)
{
    TempRoot root;
    // Missing: made 0700, with a 0700 child.
    const PrivateVoiceFolder fresh(root.filePath(QStringLiteral("fresh")));
    const QString child = fresh.makeChild(QStringLiteral("zavelo_transcription_A"));
    EXPECT_EQ(privateVoiceFolderModeOf(fresh.path()), privateVoiceFolderOwnerOnly);
    EXPECT_EQ(privateVoiceFolderModeOf(child), privateVoiceFolderOwnerOnly);
    // A second child of the same name is an error, so a caller can't be handed a folder that
    // already holds something.
    EXPECT_THROW(fresh.makeChild(QStringLiteral("zavelo_transcription_A")), FileError);

    // Found open to others: closed.
    ASSERT_TRUE(QDir(root.path()).mkdir(QStringLiteral("open")));
    QFile::setPermissions(root.filePath(QStringLiteral("open")), privateVoiceFolderOwnerOnly | QFile::ReadOther
                                                                      | QFile::ExeOther);
    // Mode 0705 becomes 0700 on the existing folder.
    PrivateVoiceFolder(root.filePath(QStringLiteral("open"))).ensure();
    EXPECT_EQ(privateVoiceFolderModeOf(root.filePath(QStringLiteral("open"))), privateVoiceFolderOwnerOnly);

    // A link planted under the name is never written through.
    ASSERT_TRUE(QFile::link(root.filePath(QStringLiteral("open")), root.filePath(QStringLiteral("planted"))));
    EXPECT_THROW(PrivateVoiceFolder(root.filePath(QStringLiteral("planted"))).makeChild(QStringLiteral("x")), FileError);
    // The link's target is a real folder with the right mode, so the link itself is the ground for
    // refusal. Looking inside the target shows that nothing was made before the throw.
    EXPECT_FALSE(QFileInfo::exists(root.filePath(QStringLiteral("open/x"))));
}
