#pragma once

#include "Core/Storage/ReadLimits.h"
#include "Core/Storage/UniqueFd.h"

#include <QByteArrayView>
#include <QDate>
#include <QString>
#include <functional>
#include <optional>

class AttachmentManager;

// Attachment files as exports touch them, through the data root's gate (RootFiles: regular
// files only, opened without waiting, links followed as far as its read policy allows). A
// name from memo data is trusted only when it is a stored file name (no path, not "." or
// ".."), so that the name itself never leads out of its day folder.
class AttachmentFileReader {
public:
    // Bytes handed on at a time: a multiple of 3, so that each piece encodes to Base64 by
    // itself.
    static constexpr qsizetype pieceSize = 48 * 1024;
    using Piece = std::function<bool(QByteArrayView bytes)>;

    explicit AttachmentFileReader(const AttachmentManager &attachments, qint64 limit = ReadLimits::media);

    // The file open for reading; invalid when the name is unsafe, the file is not a regular
    // file the gate opens, or it holds more than the limit.
    UniqueFd open(const QString &name, const QDate &day) const;

    // Reads the open file to its end in pieces of pieceSize bytes (the last one shorter),
    // never more than the limit, so that an attachment is never in memory whole. A read that
    // fails ends the file where it failed (logged). False as soon as `piece` returns false.
    bool readPieces(const UniqueFd &file, const Piece &piece) const;

    // The file's path for a reference that does not read it: nothing for an unsafe name or a
    // file the gate would not read; a missing file still has its path.
    std::optional<QString> referablePath(const QString &name, const QDate &day) const;

private:
    // The day's file of a stored name; nothing for an unsafe name.
    std::optional<QString> pathOf(const QString &name, const QDate &day) const;

    const AttachmentManager &m_attachments;
    qint64 m_limit;
};
