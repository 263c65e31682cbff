#include "Core/Storage/DataWriteCoordinator.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QThread>

namespace {

// The coordinator whose job the current thread is running, if any.
thread_local const DataWriteCoordinator *t_runningCoordinator = nullptr;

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
    DataWriteCoordinator *&slot = reg.coordinators[key];
    if (!slot)
        slot = new DataWriteCoordinator(key);
    return *slot;
}

DataWriteCoordinator::DataWriteCoordinator(QString canonicalRoot)
    : m_canonicalRoot(std::move(canonicalRoot))
{
    m_thread = QThread::create([this] { serve(); });
    m_thread->setObjectName(QStringLiteral("Zavelo.data.write"));
    m_thread->start(QThread::HighPriority);
}

bool DataWriteCoordinator::isOnQueue() const
{
    return t_runningCoordinator == this;
}

void DataWriteCoordinator::run(const std::function<void()> &body)
{
    if (isOnQueue()) {
        body();
        return;
    }
    Job job;
    job.body = &body;
    std::unique_lock lock(m_queueMutex);
    m_jobs.push_back(&job);
    m_jobArrived.notify_one();
    m_jobDone.wait(lock, [&job] { return job.done; });
    if (job.error)
        std::rethrow_exception(job.error);
}

void DataWriteCoordinator::serve()
{
    t_runningCoordinator = this;
    std::unique_lock lock(m_queueMutex);
    for (;;) {
        m_jobArrived.wait(lock, [this] { return !m_jobs.empty(); });
        Job *job = m_jobs.front();
        m_jobs.pop_front();
        lock.unlock();
        try {
            (*job->body)();
        } catch (...) {
            job->error = std::current_exception();
        }
        lock.lock();
        job->done = true;
        m_jobDone.notify_all();
    }
}

qsizetype DataWriteCoordinator::pendingJobs() const
{
    std::lock_guard guard(m_queueMutex);
    return qsizetype(m_jobs.size());
}

bool DataWriteCoordinator::isFrozen() const
{
    std::lock_guard guard(m_stateLock);
    return m_frozen;
}

void DataWriteCoordinator::freeze()
{
    exclusive([this] {
        std::lock_guard guard(m_stateLock);
        m_frozen = true;
    });
}
