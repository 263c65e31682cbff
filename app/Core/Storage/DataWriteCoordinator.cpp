/*
 * Maps each root path to one coordinator through a process-wide registry, and implements its error
 * texts, queue queries and frozen flag. shared() resolves the path before it looks under the
 * registry lock, so two spellings of one folder reach the same queue. freeze() sets the flag from
 * inside a queue job, and isFrozen() reads it under the same state lock from any thread.
 */
#include "Core/Storage/DataWriteCoordinator.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>

namespace {

struct Registry {
    std::mutex lock;
    QHash<QString, DataWriteCoordinator *> coordinators;
};

Registry &registry()
{
    // Never destroyed: coordinators and their threads outlive every static.
    static Registry *instance = new Registry;
    return *instance;
}

// "." and ".." removed first, then symbolic links resolved. A path that does not exist
// (yet) keeps its cleaned spelling, with its deepest existing ancestor resolved, so that
// two spellings of a future root still meet.
QString canonicalRootPath(const QString &rootPath)
{
    const QString cleaned = QDir::cleanPath(QDir(rootPath).absolutePath());
    QString existing = cleaned;
    QString rest;
    // Climbs until an ancestor resolves, moving each missing tail into `rest`. When /data links to
    // /mnt/d and /data/a/b does not exist, `rest` grows from "/b" to "/a/b" and the result is
    // /mnt/d/a/b.
    while (!existing.isEmpty()) {
        const QString canonical = QFileInfo(existing).canonicalFilePath();
        if (!canonical.isEmpty())
            return QDir::cleanPath(canonical + rest);
        const qsizetype slash = existing.lastIndexOf(QLatin1Char('/'));
        if (slash <= 0)
            break;
        rest.prepend(existing.mid(slash));
        existing.truncate(slash);
    }
    return cleaned;
}

} // namespace

DataWriteCoordinator::WriteError::WriteError(Kind kind, QString message)
    : ZaveloError(std::move(message))
    , m_kind(kind)
{
}

DataWriteCoordinator::WriteError DataWriteCoordinator::WriteError::maintenance()
{
    return {Kind::maintenance,
            QStringLiteral("数据恢复维护中，请重启 Zavelo 后继续。未提交的内容仍保留在编辑器中。")};
}

DataWriteCoordinator::WriteError DataWriteCoordinator::WriteError::missingMemo()
{
    return {Kind::missingMemo, QStringLiteral("这条笔记已被删除或移动，未覆盖磁盘。请保留草稿并重新打开笔记。")};
}

DataWriteCoordinator::WriteError DataWriteCoordinator::WriteError::identityChanged()
{
    return {Kind::identityChanged, QStringLiteral("此位置已属于另一条笔记，已阻止覆盖。请重新打开原笔记。")};
}

DataWriteCoordinator::WriteError DataWriteCoordinator::WriteError::conflict()
{
    return {Kind::conflict,
            QStringLiteral("笔记已在其他位置修改，已保留磁盘内容和当前草稿。请重新打开并核对两份内容。")};
}

DataWriteCoordinator &DataWriteCoordinator::shared(const QString &rootPath)
{
    const QString key = canonicalRootPath(rootPath);
    Registry &reg = registry();
    std::lock_guard guard(reg.lock);
    // A reference into the hash: a new key starts as null and is filled through it. It must not
    // outlive the guard, as another insertion may move it.
    DataWriteCoordinator *&slot = reg.coordinators[key];
    if (!slot)
        slot = new DataWriteCoordinator(key);
    return *slot;
}

DataWriteCoordinator::DataWriteCoordinator(QString canonicalRoot)
    : m_canonicalRoot(std::move(canonicalRoot))
    , m_queue(QStringLiteral("Zavelo.data.write"))
{
}

bool DataWriteCoordinator::isOnQueue() const
{
    return m_queue.isCurrent();
}

qsizetype DataWriteCoordinator::pendingJobs() const
{
    return m_queue.pendingJobs();
}

bool DataWriteCoordinator::isFrozen() const
{
    std::lock_guard guard(m_stateLock);
    return m_frozen;
}

void DataWriteCoordinator::freeze()
{
    // The side lock is taken inside the job: held while waiting for the queue, it would deadlock
    // with a job that wants it. exclusive() skips the frozen check, so a second freeze() does not
    // throw.
    exclusive([this] {
        const std::lock_guard side(m_sideLock);
        const std::lock_guard guard(m_stateLock);
        m_frozen = true;
    });
}
