#include "Editor/Sharing/MarkdownCopyFolder.h"

#include "Core/Storage/FileError.h"
#include "Core/Storage/FileKit.h"

#include <QFile>
#include <QStandardPaths>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// A real folder (not a link) owned by this user that nobody else may write to.
void requirePrivateFolder(const QString &path, FileError::Kind kind)
{
    struct stat status {};
    if (::lstat(QFile::encodeName(path).constData(), &status) != 0)
        FileError::throwFromErrno(kind, path);
    if (!S_ISDIR(status.st_mode) || status.st_uid != ::getuid() || (status.st_mode & (S_IWGRP | S_IWOTH)) != 0)
        FileError::throwFromErrno(kind, path, EACCES);
}

} // namespace

MarkdownCopyFolder MarkdownCopyFolder::standard()
{
    // Qt makes sure this folder is the user's own with mode 0700, creating a private
    // replacement when XDG_RUNTIME_DIR is unset.
    return MarkdownCopyFolder(QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation));
}

MarkdownCopyFolder::MarkdownCopyFolder(QString parent)
    : m_parent(std::move(parent)), m_path(m_parent + QStringLiteral("/zavelo-md-copies"))
{
}

void MarkdownCopyFolder::recreate() const
{
    using Kind = FileError::Kind;
    if (m_parent.isEmpty())
        FileError::throwFromErrno(Kind::createFolderFailed, m_path, ENOENT);
    requirePrivateFolder(m_parent, Kind::createFolderFailed);
    try {
        FileKit::discardTree(m_path);
    } catch (const FileError &) {
        // What cannot be removed makes the creation below fail with its own reason.
    }
    if (::mkdir(QFile::encodeName(m_path).constData(), S_IRWXU) != 0)
        FileError::throwFromErrno(Kind::createFolderFailed, m_path);
    requirePrivateFolder(m_path, Kind::createFolderFailed);
}
