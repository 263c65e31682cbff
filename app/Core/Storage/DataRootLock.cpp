#include "Core/Storage/DataRootLock.h"

#include "Core/Extensions/Logger.h"

#include <QDir>

DataRootLock::Held::Held() : ZaveloError(QStringLiteral("Zavelo 已在运行")) {}

DataRootLock::DataRootLock(const QString &rootPath) : m_lock(QDir(rootPath).filePath(fileName))
{
    // An instance may run for days: only a lock whose process is gone counts as stale,
    // never one that is merely old.
    m_lock.setStaleLockTime(0);
    if (m_lock.tryLock(0))
        return;
    if (m_lock.error() == QLockFile::LockFailedError)
        throw Held();
    qCWarning(Logger::storage).noquote()
        << QStringLiteral("无法锁定数据目录：%1").arg(Logger::privateValue(rootPath));
}

DataRootLock::~DataRootLock() = default;
