#include "Core/Storage/ConfigStore.h"

#include "Core/Extensions/Logger.h"
#include "Core/Extensions/PathKit.h"
#include "Core/Storage/ConfigFolder.h"
#include "Core/Storage/ConfigWriteQueue.h"
#include "Core/Storage/DataWriteCoordinator.h"
#include "Core/Storage/FileError.h"
#include "Core/Storage/FileKit.h"
#include "Core/Storage/OwnerOnlyCopyKit.h"
#include "Core/Storage/ReadLimits.h"
#include "Core/Storage/RootFiles.h"
#include "Core/Yaml/YamlReader.h"
#include "Core/Yaml/YamlWriter.h"

#include <QDateTime>

ConfigStore::ConfigStore(DiskPaths paths, StorageClock clock) : m_paths(std::move(paths)), m_clock(std::move(clock))
{
}

QString ConfigStore::filePath(const QString &filename) const
{
    return m_paths.configDir() + QLatin1Char('/') + filename;
}

void ConfigStore::loadDocument(const QString &filename, const std::function<void(const YamlNode &)> &decode) const
{
    const QString path = filePath(filename);
    if (const std::optional<QByteArray> queued = ConfigWriteQueue::shared().pending(path)) {
        // Written by this very store: it decodes, and there is no damaged file to keep.
        decode(YamlReader::read(QString::fromUtf8(*queued)));
        return;
    }
    if (!FileKit::exists(path))
        return;
    const QString text = RootFiles(m_paths.rootPath()).readUtf8(path, ReadLimits::record);
    try {
        // An empty or comment-only file reads as a null node, which no record decodes from.
        decode(YamlReader::read(text));
    } catch (...) {
        preserveCorruptFile(path);
        throw;
    }
}

QFuture<void> ConfigStore::saveDocument(const std::function<YamlNode()> &encode, const QString &filename) const
{
    QByteArray content;
    try {
        content = YamlWriter::write(encode()).toUtf8();
    } catch (...) {
        return QtFuture::makeExceptionalFuture(std::current_exception());
    }
    return ConfigWriteQueue::shared().write(m_paths.rootPath(), filePath(filename), std::move(content));
}

bool ConfigStore::failedForMaintenance(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const DataWriteCoordinator::WriteError &writeError) {
        return writeError.kind() == DataWriteCoordinator::WriteError::Kind::maintenance;
    } catch (...) {
        return false;
    }
}

void ConfigStore::preserveCorruptFile(const QString &path) const
{
    const ConfigFolder folder(m_paths);
    const QString copyPrefix = PathKit::lastPathComponent(path) + QStringLiteral(".corrupt-");
    // One copy of each damaged content: a file that stays damaged is not copied again at
    // every start, each copy another plain-text home for what it holds.
    try {
        for (const QString &name : folder.files().entryNames(folder.path(), true)) {
            if (name.startsWith(copyPrefix)
                && folder.files().sameContent(path, folder.path() + QLatin1Char('/') + name))
                return;
        }
    } catch (const std::exception &) {
        // Unknown whether a copy is kept: one more does no harm.
    }
    const QString copy = path + QStringLiteral(".corrupt-") + QString::number(m_clock().toSecsSinceEpoch());
    try {
        if (!OwnerOnlyCopyKit::copyIfFree(folder.files(), path, copy))
            return; // this second already has its copy
    } catch (const FileError &) {
        // A failed copy is let go: the caller falls back to the default either way.
    }
    qCCritical(Logger::storage).noquote() << QStringLiteral("⚠️ ConfigStore: 配置 %1 解析失败，已另存损坏副本 %2")
                                                 .arg(Logger::privateValue(PathKit::lastPathComponent(path)),
                                                      Logger::privateValue(PathKit::lastPathComponent(copy)));
}
