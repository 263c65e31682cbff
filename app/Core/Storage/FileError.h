#pragma once

#include "Core/Extensions/ZaveloError.h"

#include <QString>

#include <cerrno>

// A file system failure of the storage layer, with the text the user sees. `kind` tells
// callers the few cases they treat differently (a missing file above all); systemCode is
// the errno of the failed call, 0 when there was none.
class FileError : public ZaveloError {
public:
    enum class Kind { noSuchFile, fileExists, readFailed, writeFailed, removeFailed, moveFailed, createFolderFailed };

    FileError(Kind kind, QString message, int systemCode = 0);

    // "无法读取文件“name”：reason" and the like, naming the file by its last component.
    static FileError fromErrno(Kind kind, const QString &path, int systemCode);
    // Throws fromErrno(kind, path, systemCode); by default for the call that just failed.
    [[noreturn]] static void throwFromErrno(Kind kind, const QString &path, int systemCode = errno);

    Kind kind() const { return m_kind; }
    int systemCode() const { return m_systemCode; }

private:
    Kind m_kind;
    int m_systemCode;
};
