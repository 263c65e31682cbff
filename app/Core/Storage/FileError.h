#pragma once

#include "Core/Extensions/ZaveloError.h"

#include <QString>

#include <cerrno>

// A file system failure of the storage layer, with the text the user sees. `kind` tells
// callers the few cases they treat differently (a missing file above all); systemCode is
// the errno of the failed call, 0 when there was none.
class FileError : public ZaveloError {
public:
    enum class Kind {
        noSuchFile,
        fileExists,
        readFailed,
        writeFailed,
        removeFailed,
        moveFailed,
        createFolderFailed,
        // A pipe, socket or device stands at the name: reading it could wait forever or
        // never end, so nothing is read.
        notRegularFile,
        // Larger than a file of its kind may be.
        tooLarge,
        // The path leads out of the data root through a symbolic link, or through a day
        // folder linked to a folder of the root that is not that day's alone: nothing is
        // done.
        outsideRoot,
    };

    FileError(Kind kind, QString message, int systemCode = 0);

    // "无法读取文件“name”：reason" and the like, naming the file by its last component.
    static FileError fromErrno(Kind kind, const QString &path, int systemCode);
    static FileError notRegularFile(const QString &path);
    static FileError tooLarge(const QString &path, qint64 limit);
    // `step` is the kind of the step refused (readFailed, writeFailed, moveFailed, ...):
    // the text names it.
    static FileError outsideRoot(Kind step, const QString &path);
    // outsideRoot for a day folder that is a link out of the root: its memos are read and
    // shown, but nothing is written, moved or removed there. The text names the day, as
    // the user knows it, and the link as the cause.
    static FileError dayOutsideRoot(const QString &dayFolder);
    // outsideRoot for a day folder that is a link to a folder of the root that is not the
    // day's alone (the root, a hidden folder, the settings, a folder another day reaches):
    // read and shown, never changed.
    static FileError dayLinkedWithinRoot(const QString &dayFolder);
    // Throws fromErrno(kind, path, systemCode); by default for the call that just failed.
    [[noreturn]] static void throwFromErrno(Kind kind, const QString &path, int systemCode = errno);

    Kind kind() const { return m_kind; }
    int systemCode() const { return m_systemCode; }
    // The cause alone ("磁盘空间不足"), without the step or the file, for a text that names
    // what the user knows instead; the whole text of an error that names no file's cause.
    const QString &reason() const { return m_reason.isEmpty() ? message() : m_reason; }

private:
    Kind m_kind;
    int m_systemCode;
    QString m_reason;
};
