#pragma once

#include "Core/Storage/FileError.h"
#include "Core/Storage/FileKit.h"
#include "Core/Storage/OpenFolder.h"
#include "Core/Storage/RootDayLinks.h"
#include "Core/Storage/UniqueFd.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

// The file steps of one data root: FileKit's, with the same names, results and errors.
//
// Reads and listings follow links wherever they lead: a day folder, memo or photo that is
// a link to a place outside the root (put there by a sync tool or the user) is the
// journal's to show. Nothing that changes a file follows a link out of the root: a write,
// move, removal or new folder whose path a link would lead out of the root is refused
// (FileError outsideRoot, nothing done, logged), as changing it would change, move in or
// delete files that are not the journal's.
//
// A change opens the folder it changes once, one component at a time from the root's
// resolved place, and acts relative to that open folder (OpenFolder): a link on the way is
// followed only when it leads to a folder of the root, and a folder swapped for a link
// after it was opened is not followed at all. A folder of the root named as a day that is
// a link is followed only to an ordinary folder of the root that no other day reaches
// (RootDayLinks), judged on the folder it opened: otherwise the change is refused
// (FileError::dayLinkedWithinRoot()). The changed entry itself is never followed:
// it is replaced, renamed or unlinked. The root itself may be a link: it is resolved once
// per process, and what lies inside it is what lies below its resolved place.
//
// Reads and listings take only regular files and folders: a read of a pipe, socket or
// device is refused (FileError notRegularFile) and a listing leaves them out; both are
// logged once per path.
class RootFiles {
public:
    explicit RootFiles(const QString &rootPath);

    // From now on, in this process, every change of the root `rootPath` first has `prepare`
    // make the root's folder or check the one there, and is refused (FileError of its step,
    // with the text of the ZaveloError `prepare` throws) when the folder must not be used; a
    // step that needs no folder made does nothing while the root is missing. For a root
    // anyone could have made or linked under its name (a test root in the shared temporary
    // folder), which is therefore never taken as found or made as a plain path.
    static void guardRoot(const QString &rootPath, std::function<void(const QString &rootPath)> prepare);

    // Reading (FileKit::readFile and the rest): only regular files, links followed. As a
    // read follows a link wherever it leads, it needs no root: the static steps serve code
    // handed a file that may lie in the root or elsewhere (a recording to transcribe).
    static QByteArray readFile(const QString &path, qint64 limit);
    QString readUtf8(const QString &path, qint64 limit) const;
    // For readers that hand the open file on (an image decoder).
    static UniqueFd openRegularFile(const QString &path);
    // The first `count` bytes (fewer when the file is shorter): what a type is told by.
    static QByteArray readLeadingBytes(const QString &path, qint64 count);
    // What is at `path` once links are followed (a file, a folder or a special file, never
    // a link); nothing when nothing is there, a link that leads nowhere included. Only
    // asks: opens nothing, so nothing blocks.
    static std::optional<FileKit::EntryKind> kindAt(const QString &path);
    bool sameContent(const QString &a, const QString &b) const;

    // Every entry of a folder, with its kind.
    QList<FileKit::FolderEntry> folderEntries(const QString &dir, bool includeHidden = false) const;
    // The names of the folder's files, folders and links; pipes, sockets and devices are
    // left out (and logged).
    QStringList entryNames(const QString &dir, bool includeHidden = false) const;
    // The folder, opened once to list it and read its files relative to it.
    OpenFolder openFolder(const QString &dir) const;
    // entryNames() of an open folder, with their kinds.
    QList<FileKit::FolderEntry> entriesOf(const OpenFolder &folder, bool includeHidden = false) const;
    // openRegularFile() of an entry entriesOf() gave; `info`, when given, gets what the
    // open file is.
    UniqueFd openRegularFile(const OpenFolder &folder, const FileKit::FolderEntry &entry,
                             struct stat *info = nullptr) const;

    // Changing (FileKit's steps of the same names).
    void makePath(const QString &dir) const;
    void writeAtomically(const QString &path, const QByteArray &data) const;
    bool writeIfFree(const QString &path, const QByteArray &data) const;
    bool writeIfFree(const QString &path, const std::function<void(const FileKit::Append &append)> &fill) const;
    // Adds `data` at the end of the regular file `path`, made when missing (a log).
    void append(const QString &path, QByteArrayView data) const;
    bool moveIfFree(const QString &from, const QString &to) const;
    void moveNoReplace(const QString &from, const QString &to) const;
    // `to` must lie in the root; `from` is read wherever it lies (a linked file of the root,
    // a file the user picked to attach). A copy `stopped` ends leaves nothing behind and
    // throws CancellationError.
    void copyNoReplace(const QString &from, const QString &to, const FileKit::StopRequest &stopped = {}) const;
    bool removeFile(const QString &path) const;
    bool removeRecursively(const QString &path) const;
    // The existing folder `dir` of the root, opened for several changes in it (a step of
    // kind `step`); refused as the steps above are.
    OpenFolder openFolderToChange(const QString &dir, FileError::Kind step) const;
    // The folder holding the entry `path`, opened as a change of the entry by a step of kind
    // `step` opens it (writeAtomically() and the others): for a change and what follows it
    // in the same folder, such as reading back the file written.
    OpenFolder openHolderToChange(const QString &path, FileError::Kind step) const;

    // Throws FileError(outsideRoot), naming `step`, unless the folder `path` lies in the root
    // once every link on its way is followed. A path of which only a beginning exists is
    // checked at its deepest existing folder (what is missing will be made as plain folders);
    // a path whose root does not exist yet lies in the root.
    void requireInside(const QString &path, FileError::Kind step) const;
    // What a change would meet at `dayFolder`, a folder of the root named as a day, as it
    // stands now: nothing when it is no symbolic link (a folder of its own, or nothing),
    // else the verdict on where the link leads (RootDayLinks::verdictOfLink()).
    std::optional<RootDayLinks::Verdict> dayLink(const QString &dayFolder) const;
    // The verdict on each folder of the root named as a day that is a link to a folder, the
    // root listed once.
    QHash<QString, RootDayLinks::Verdict> dayLinks() const;
    // RootDayLinks::repeatingDays() of the root, listed once; empty when the root cannot be
    // opened. Throws FileError when it cannot be listed.
    QStringList repeatingDays() const;

private:
    // What opening a folder for a change does where a folder on the way is missing.
    enum class Missing {
        make,
        stop,
    };
    // The folder `dir` of the root, opened for a change of kind `step`; errors name
    // `nameInErrors`. Nothing when a folder on the way is missing and `missing` is stop.
    std::optional<OpenFolder> openForChange(const QString &dir, FileError::Kind step, const QString &nameInErrors,
                                            Missing missing) const;
    // The root's resolved place for a change of kind `step`, the root made first when
    // `missing` is make; nothing when it does not exist and is not to be made.
    std::optional<QString> rootPlace(FileError::Kind step, Missing missing) const;
    // The root's resolved place, opened to look into (dayLink(), dayLinks()); nothing when it
    // does not resolve or cannot be opened.
    std::optional<OpenFolder> openResolvedRoot() const;
    // The folder `name` of `folder`, opened as openForChange() opens each step of its way.
    // `atRoot` when `folder` is the root itself, where the days lie.
    std::optional<OpenFolder> enter(const OpenFolder &folder, const QString &name, const struct stat &root, bool atRoot,
                                    FileError::Kind step, const QString &nameInErrors, Missing missing) const;
    // The folder holding the entry `path`, which it changes by a step of kind `step`.
    std::optional<OpenFolder> holderOf(const QString &path, FileError::Kind step) const;
    // As holderOf(), where a missing folder fails the step.
    OpenFolder requireHolder(const QString &path, FileError::Kind step) const;
    // `entries` of the folder `dir` without the pipes, sockets and devices, which are logged.
    static QList<FileKit::FolderEntry> withoutSpecialFiles(QList<FileKit::FolderEntry> entries, const QString &dir);
    bool isBelowRoot(const QString &cleanPath) const;
    [[noreturn]] void refuse(FileError::Kind step, const QString &path) const;
    [[noreturn]] void refuseDay(const QString &dayFolder) const;

    // Absolute, without "." and ".." components; links not resolved.
    QString m_root;
};
