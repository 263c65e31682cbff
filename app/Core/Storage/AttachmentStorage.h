#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

// Stores bytes received from elsewhere (a chat message's image or voice, an imported
// media file) as a new attachment file.
namespace AttachmentStorage {

// Writes `data` atomically into `folder` (created when missing) under a new stored name:
// a lower-case UUID (36 characters), then "." and `extName` unchanged when one is given.
// The write runs on the queue of the folder's parent (the data root for a day folder).
// Any failure, a frozen root or an unsafe name included, gives nothing; nothing is
// logged and no error reaches the caller.
std::optional<QString> save(const QByteArray &data, const std::optional<QString> &extName, const QString &folder);

} // namespace AttachmentStorage
