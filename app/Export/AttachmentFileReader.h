#pragma once

#include <QByteArray>
#include <QDate>
#include <QString>
#include <optional>

class AttachmentManager;

// Attachment files as exports may touch them. A name from memo data is trusted only when
// it is a stored file name (no path, not "." or ".."), and only a regular file reached
// without following a symbolic link counts: anything else could pull a file from outside
// the day folder into a page the user shares.
class AttachmentFileReader {
public:
    explicit AttachmentFileReader(const AttachmentManager &attachments) : m_attachments(attachments) {}

    // The whole file, or nothing when the name is unsafe, the entry is not a regular file
    // (a link, a folder, a pipe) or it cannot be read.
    std::optional<QByteArray> read(const QString &name, const QDate &day) const;

    // The file's path for a reference that does not read it: nothing for an unsafe name or
    // an entry that exists but is not a regular file; a missing file still has its path.
    std::optional<QString> referablePath(const QString &name, const QDate &day) const;

private:
    const AttachmentManager &m_attachments;
};
