#include "Core/Storage/AttachmentStorage.h"

#include "Core/Storage/DataWriteCoordinator.h"
#include "Core/Storage/RootFiles.h"
#include "Core/Storage/VersionStore.h"

#include <QDir>
#include <QFileInfo>
#include <QUuid>

namespace AttachmentStorage {

std::optional<QString> save(const QByteArray &data, const std::optional<QString> &extName, const QString &folder)
{
    try {
        const QString parent = QFileInfo(QDir::cleanPath(folder)).absolutePath();
        return DataWriteCoordinator::shared(parent).write([&]() -> std::optional<QString> {
            const RootFiles files(parent);
            files.makePath(folder);
            QString name = QUuid::createUuid().toString(QUuid::WithoutBraces).toLower();
            if (extName)
                name += QLatin1Char('.') + *extName;
            if (!VersionStore::isSafeFilename(name))
                return std::nullopt;
            files.writeAtomically(folder + QLatin1Char('/') + name, data);
            return name;
        });
    } catch (const std::exception &) {
        return std::nullopt;
    }
}

} // namespace AttachmentStorage
