#pragma once

#include "Core/Storage/FileKit.h"

#include <QByteArray>
#include <QString>
#include <functional>
#include <optional>

// Stores bytes received from elsewhere (a chat message's image or voice, an imported
// media file) as a new attachment file.
namespace AttachmentStorage {

// Told the new file's stored name on the write queue, before the file is written (to note
// it where a process that dies next can find it); what it throws stops the save with
// nothing written.
using BeforeWrite = std::function<void(const QString &name)>;

// Writes `data` atomically into `folder` (created when missing) under a new stored name:
// a lower-case UUID (36 characters), then "." and `extName` unchanged when one is given.
// The write runs on the queue of the folder's parent (the data root for a day folder).
// Any failure, a frozen root or an unsafe name included, gives nothing; nothing is
// logged and no error reaches the caller.
std::optional<QString> save(const QByteArray &data, const std::optional<QString> &extName, const QString &folder,
                            const BeforeWrite &beforeWrite = {});

// Hands the content to FileKit's `append` piece by piece and tells whether all of it came.
using Produce = std::function<bool(const FileKit::Append &append)>;
// As save(), for content too large to hold in memory: `produce` streams it into the new
// file, which takes its stored name only when the content came out whole. A
// CancellationError from `produce` is passed on, with nothing left behind.
std::optional<QString> saveStreamed(const Produce &produce, const std::optional<QString> &extName,
                                    const QString &folder, const BeforeWrite &beforeWrite = {});

} // namespace AttachmentStorage
