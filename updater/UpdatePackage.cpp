#include "updater/UpdatePackage.h"

#include "Core/Extensions/TextKit.h"
#include "Core/Storage/Backup/CancellationError.h"
#include "Core/Storage/Backup/ZipUnpacker.h"
#include "Core/Storage/DiskSpace.h"
#include "Core/Storage/FileError.h"
#include "Core/Storage/FileKit.h"
#include "Core/Storage/OpenFolder.h"
#include "Core/Storage/UniqueFd.h"
#include "updater/BundleVerification.h"
#include "updater/UpdateArchive.h"
#include "updater/UpdateFailure.h"

#include <QFile>
#include <QList>

#include <cerrno>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>

namespace {

const QString UpdatePackageStagingPrefix = QStringLiteral(".staging-");

QString UpdatePackageUnpackFailure(const QString &detail)
{
    return QStringLiteral("更新包解压失败，当前应用保持不变\n") + detail;
}

// Copies the archive without following a link at its name and only when it is a regular
// file, so nothing but the package's bytes can come in.
void UpdatePackageCopyArchive(const QString &from, const QString &to)
{
    UniqueFd source(::open(QFile::encodeName(from).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (!source.isValid()) {
        if (errno == ELOOP)
            throw UpdateInstaller::Failure(QStringLiteral("更新包路径无效，请重新制作更新包"));
        FileError::throwFromErrno(FileError::Kind::readFailed, from);
    }
    struct stat info {};
    if (::fstat(source.get(), &info) != 0)
        FileError::throwFromErrno(FileError::Kind::readFailed, from);
    if (!S_ISREG(info.st_mode))
        throw UpdateInstaller::Failure(QStringLiteral("更新包路径无效，请重新制作更新包"));
    ::fcntl(source.get(), F_SETFL, O_RDONLY);
    UniqueFd target(::open(QFile::encodeName(to).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
    if (!target.isValid())
        FileError::throwFromErrno(FileError::Kind::writeFailed, to);
    FileKit::copyContent(source.get(), target.get(), from, to);
    if (target.close() != 0)
        FileError::throwFromErrno(FileError::Kind::writeFailed, to);
}

// An archive may name "../x" or "/x", hold links pointing anywhere, or declare more than
// there is room for: everything is checked from its directory before a byte is unpacked.
void UpdatePackageCheckEntries(const QString &archive, const DiskSpace &room)
{
    ZipUnpacker::Survey survey;
    try {
        survey = ZipUnpacker::survey(archive, UpdateInstaller::maxPackageEntries, UpdateInstaller::maxPackageBytes);
    } catch (const ZipUnpacker::Refusal &refusal) {
        throw UpdateInstaller::Failure(UpdatePackageUnpackFailure(refusal.message()));
    }
    if (survey.unsafeName)
        throw UpdateInstaller::Failure(UpdatePackageUnpackFailure(QStringLiteral("不安全的条目：") + *survey.unsafeName));
    if (survey.link)
        throw UpdateInstaller::Failure(UpdatePackageUnpackFailure(QStringLiteral("包含链接：") + *survey.link));
    if (!room.admits(survey.declaredBytes))
        throw UpdateInstaller::Failure(UpdatePackageUnpackFailure(
            UpdateInstaller::noRoomText + QStringLiteral("：更新包解压后") + room.shortfallText(survey.declaredBytes)));
}

// What the directory declared is not taken on trust: the unpacking counts what it writes.
void UpdatePackageUnpack(const QString &archive, const QString &stagingFolder, const DiskSpace &room)
{
    try {
        ZipUnpacker::unpack(archive, stagingFolder,
                            {room.limit(), UpdateInstaller::maxPackageEntries, UpdateInstaller::maxPackageBytes});
    } catch (const ZipUnpacker::Refusal &refusal) {
        throw UpdateInstaller::Failure(UpdatePackageUnpackFailure(
            refusal.kind() == ZipUnpacker::Refusal::Kind::exceedsLimit
                ? UpdateInstaller::noRoomText + QStringLiteral("：更新包解压后超出磁盘剩余的 ")
                    + DiskSpace::sizeText(room.limit())
                : refusal.message()));
    } catch (const FileError &error) {
        throw UpdateInstaller::Failure(UpdatePackageUnpackFailure(error.message()));
    }
}

// Removes the staging folders earlier runs left in the update folder. Only one run prepares a
// package for a data root at a time: the application that asks holds the root while the run
// verifies, and the run holds the install lock. A staging folder found here is left by a run
// that was killed (one that ends removes its own), or one whose swap is done and no longer
// reads it. Only folders of the names a run gives go, never through a link; a stop ends the
// removal between two entries (CancellationError), and the next run removes the rest.
void UpdatePackageRemoveLeftovers(const QString &updatesDir)
{
    std::optional<OpenFolder> folder;
    QList<FileKit::FolderEntry> entries;
    try {
        folder = OpenFolder::open(updatesDir, FileError::Kind::removeFailed, updatesDir);
        entries = folder->entries(true);
    } catch (const FileError &) {
        return; // no update folder yet, or one that cannot be listed: the copy reports it
    }
    for (const FileKit::FolderEntry &entry : std::as_const(entries)) {
        if (entry.kind != FileKit::EntryKind::folder || !entry.name.startsWith(UpdatePackageStagingPrefix)
            || !TextKit::isUuidText(entry.name.mid(UpdatePackageStagingPrefix.size())))
            continue;
        try {
            folder->discardTree(entry.name, &CancellationError::isRequested);
        } catch (const FileError &) {
            // Left for the next run; this one works in a folder of its own.
        }
    }
}

} // namespace

namespace UpdateInstaller {

QString stagedApp(const QString &stagingFolder)
{
    return stagingFolder + QStringLiteral("/Zavelo.app");
}

QString prepare(const UpdateManifest &manifest, const QString &updatesDir, const std::optional<DiskSpace> &room)
{
    const QString archive = archivePath(manifest, updatesDir);
    if (!manifest.sha256 || !isSha256Text(*manifest.sha256))
        throw Failure(QStringLiteral("此更新包缺少完整性校验，请使用新版打包脚本重新制作"));
    UpdatePackageRemoveLeftovers(updatesDir);
    const QString staging = updatesDir + QLatin1Char('/') + UpdatePackageStagingPrefix + TextKit::newUuidText();
    FileKit::makePath(staging);
    try {
        const QString copy = staging + QStringLiteral("/archive.zip");
        UpdatePackageCopyArchive(archive, copy);
        if (digest(copy) != manifest.sha256->toLower())
            throw Failure(QStringLiteral("更新包校验失败，文件可能不完整，请重新制作更新包"));
        // Read after the copy, which takes its part of the disk.
        const DiskSpace space = room ? *room : DiskSpace::at(staging);
        UpdatePackageCheckEntries(copy, space);
        UpdatePackageUnpack(copy, staging, space);
        validate(stagedApp(staging), manifest);
    } catch (...) {
        try {
            FileKit::discardTree(staging);
        } catch (...) {
        }
        throw;
    }
    return staging;
}

} // namespace UpdateInstaller
