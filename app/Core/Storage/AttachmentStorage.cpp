#include "Core/Storage/AttachmentStorage.h"

#include "Core/Storage/Backup/CancellationError.h"
#include "Core/Storage/DataWriteCoordinator.h"
#include "Core/Storage/RootFiles.h"
#include "Core/Storage/VersionStore.h"

#include <QDir>
#include <QFileInfo>
#include <QUuid>

namespace {

// Ends a streamed write whose content did not come out whole.
struct AttachmentStorageIncomplete {};

// Runs `write` with the folder's file steps and the new file's path on the queue of the
// folder's parent, after `beforeWrite`; nothing when the stored name would be unsafe.
std::optional<QString> attachmentStorageWrite(const std::optional<QString> &extName, const QString &folder,
                                              const AttachmentStorage::BeforeWrite &beforeWrite,
                                              const std::function<void(const RootFiles &files, const QString &path)> &write)
{
    const QString parent = QFileInfo(QDir::cleanPath(folder)).absolutePath();
    return DataWriteCoordinator::shared(parent).write([&]() -> std::optional<QString> {
        const RootFiles files(parent);
        files.makePath(folder);
        QString name = QUuid::createUuid().toString(QUuid::WithoutBraces).toLower();
        if (extName)
            name += QLatin1Char('.') + *extName;
        if (!VersionStore::isSafeFilename(name))
            return std::nullopt;
        if (beforeWrite)
            beforeWrite(name);
        write(files, folder + QLatin1Char('/') + name);
        return name;
    });
}

} // namespace

namespace AttachmentStorage {

std::optional<QString> save(const QByteArray &data, const std::optional<QString> &extName, const QString &folder,
                            const BeforeWrite &beforeWrite)
{
    try {
        return attachmentStorageWrite(extName, folder, beforeWrite,
                                      [&](const RootFiles &files, const QString &path) { files.writeAtomically(path, data); });
    } catch (const std::exception &) {
        return std::nullopt;
    }
}

std::optional<QString> saveStreamed(const Produce &produce, const std::optional<QString> &extName,
                                    const QString &folder, const BeforeWrite &beforeWrite)
{
    try {
        return attachmentStorageWrite(extName, folder, beforeWrite, [&](const RootFiles &files, const QString &path) {
            // A fresh UUID name is free; should it be taken all the same, nothing is replaced.
            const bool written = files.writeIfFree(path, [&](const FileKit::Append &append) {
                if (!produce(append))
                    throw AttachmentStorageIncomplete();
            });
            if (!written)
                throw AttachmentStorageIncomplete();
        });
    } catch (const CancellationError &) {
        throw;
    } catch (const AttachmentStorageIncomplete &) {
        return std::nullopt;
    } catch (const std::exception &) {
        return std::nullopt;
    }
}

} // namespace AttachmentStorage
