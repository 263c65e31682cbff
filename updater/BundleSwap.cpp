/*
 * Puts a new application folder in the place of the installed one and keeps the old one as a
 * backup. replace() copies the new folder beside the target, checks that copy, moves the old
 * folder to a path from recoveryPath() and then moves the copy in. If the last move fails, the old
 * folder is moved back. Moving and checking are passed in by the caller, while copying is done by
 * copyTree().
 */
#include "updater/BundleSwap.h"

#include "Core/Storage/FileError.h"
#include "Core/Storage/FileKit.h"
#include "Core/Storage/UniqueFd.h"
#include "updater/UpdateFailure.h"

#include <QFile>
#include <QFileInfo>
#include <QUuid>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>

namespace {

QString BundleSwapNewUuid()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

} // namespace

namespace UpdateInstaller {

void moveItem(const QString &from, const QString &to)
{
    FileKit::moveNoReplace(from, to);
}

void copyTree(const QString &from, const QString &to)
{
    // Links are neither followed nor copied: a link fails the regular-file test below with EINVAL.
    struct stat info {};
    if (::lstat(QFile::encodeName(from).constData(), &info) != 0)
        FileError::throwFromErrno(FileError::Kind::readFailed, from);
    if (S_ISDIR(info.st_mode)) {
        // `to` must not exist yet: mkdir fails on an existing folder, as O_EXCL does for files
        // below, so a copy never merges into older content.
        if (::mkdir(QFile::encodeName(to).constData(), 0755) != 0)
            FileError::throwFromErrno(FileError::Kind::createFolderFailed, to);
        for (const QString &name : FileKit::entryNames(from, true))
            copyTree(from + QLatin1Char('/') + name, to + QLatin1Char('/') + name);
        return;
    }
    if (!S_ISREG(info.st_mode))
        FileError::throwFromErrno(FileError::Kind::readFailed, from, EINVAL);
    // O_NOFOLLOW refuses a link that took the file's place after the lstat above.
    UniqueFd source(::open(QFile::encodeName(from).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    if (!source.isValid())
        FileError::throwFromErrno(FileError::Kind::readFailed, from);
    UniqueFd target(::open(QFile::encodeName(to).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
                           (info.st_mode & S_IXUSR) ? 0755 : 0644));
    if (!target.isValid())
        FileError::throwFromErrno(FileError::Kind::writeFailed, to);
    FileKit::copyContent(source.get(), target.get(), from, to);
    // Closed by hand because a write error may show up only at close, and a destructor could not
    // report it.
    if (target.close() != 0)
        FileError::throwFromErrno(FileError::Kind::writeFailed, to);
}

QString recoveryPath(const QString &target, bool failed)
{
    const QString folder = QFileInfo(target).path() + QLatin1Char('/') + backupFolderName;
    struct stat info {};
    if (::lstat(QFile::encodeName(folder).constData(), &info) != 0) {
        // Only a missing folder is created; another error, such as no permission, is reported as
        // it is.
        if (errno != ENOENT)
            FileError::throwFromErrno(FileError::Kind::readFailed, folder);
        FileKit::makePath(folder);
        // Looked at again after creation, so the folder test below judges what now lies at the
        // path.
        if (::lstat(QFile::encodeName(folder).constData(), &info) != 0)
            FileError::throwFromErrno(FileError::Kind::readFailed, folder);
    }
    if (!S_ISDIR(info.st_mode))
        throw Failure(QStringLiteral("更新备份目录无效，已停止安装"));
    return folder + QLatin1Char('/') + BundleSwapNewUuid() + (failed ? QStringLiteral(".failed") : QStringLiteral(".backup"));
}

QString replace(const QString &newApp, const QString &target, const UpdateManifest &manifest, const MoveItem &move,
                const ValidateApp &validateApp)
{
    struct stat info {};
    if (::lstat(QFile::encodeName(target).constData(), &info) != 0)
        throw Failure(QStringLiteral("当前应用的安装位置已改变，请重新打开 Zavelo 后再更新"));
    // Lies in the target's own folder under a fresh UUID, so it meets no leftover of an earlier
    // run and the final move stays within one folder.
    const QString installCopy = QFileInfo(target).path() + QStringLiteral("/.Zavelo-install-") + BundleSwapNewUuid()
        + QStringLiteral(".app");
    const QString backup = recoveryPath(target, false);
    // Clears the copy on every way out by return or exception. Errors are swallowed because one
    // leaving a destructor would end the program.
    struct CopyRemover {
        QString path;
        ~CopyRemover()
        {
            try {
                FileKit::discardTree(path);
            } catch (...) {
            }
        }
    } remover{installCopy};
    copyTree(newApp, installCopy);
    // Checks the copy, not newApp, since the copy is what goes live. Until the next line the
    // installed application is untouched, so a failure here needs no recovery.
    validateApp(installCopy, manifest);
    move(target, backup);
    try {
        move(installCopy, target);
    } catch (...) {
        // The reason is taken before the move back, which may throw an error of its own.
        const QString reason = ZaveloError::describe(std::current_exception());
        try {
            move(backup, target);
        } catch (...) {
            // Both moves failed, so the target's place may be empty; the message gives both paths
            // for a move by hand.
            throw Failure(QStringLiteral("更新未完成，自动恢复也失败。旧应用完整保留在：") + backup
                          + QStringLiteral("。请在文件管理器中将它移回 ") + target + QStringLiteral("。"));
        }
        throw Failure(QStringLiteral("安装失败，已恢复旧版本：") + reason);
    }
    return backup;
}

} // namespace UpdateInstaller
