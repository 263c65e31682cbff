/*
 * Runs the settings panel's backup, manifest reading and restore on an executor and turns each
 * outcome into signals with finished Chinese texts. Each job goes through Background::runThen: the
 * first function does the work with the manager, the second gets the finished future and updates
 * the flags and the pending archive. A restore takes three calls in order: chooseArchive() stores
 * the pending path and manifest, performRestore() uses them up, and markRestoreTold() or
 * endFailedRestore() follows once the alert is answered. The flags m_backingUp, m_restoring and
 * m_readingManifest turn away calls that would overlap.
 */
#include "Settings/BackupRestoreModel.h"

#include "Core/Concurrency/Background.h"
#include "Core/Extensions/DateFormatters.h"
#include "Core/Extensions/Logger.h"
#include "Core/Extensions/ZaveloError.h"
#include "Core/Storage/Backup/BackupRestorer.h"

#include <memory>
#include <optional>
#include <utility>

namespace {

// The error a finished future carries, described; nothing when it succeeded.
template <typename T>
std::optional<QString> backupRestoreFailure(QFuture<T> &future)
{
    // Waiting rethrows what the job threw. A QFuture<void> has no result() to ask for, hence the
    // compile-time branch.
    try {
        future.waitForFinished();
        if constexpr (!std::is_void_v<T>)
            (void)future.result();
    } catch (...) {
        return ZaveloError::describe(std::current_exception());
    }
    return std::nullopt;
}

} // namespace

BackupRestoreModel::BackupRestoreModel(Services services, QObject *parent)
    : QObject(parent), m_services(std::move(services))
{
}

WorkExecutor &BackupRestoreModel::executor() const
{
    return m_services.executor ? *m_services.executor : Background::sharedExecutor();
}

QList<BackupFile> BackupRestoreModel::recentArchives() const
{
    // Fewer than five archives come back as they are, since mid() stops at the end of the list.
    return m_services.backups->listBackups().mid(0, listedArchives);
}

std::optional<QString> BackupRestoreModel::lastBackupLine(const BackupManager::Attempt &attempt)
{
    const QString when = DateFormatters::chineseDateTime().string(attempt.endedAt);
    // A failure takes precedence: what was left out is then not mentioned. Both values go into one
    // arg() call, so a "%1" inside the failure text is not filled in by mistake.
    if (attempt.failure)
        return QStringLiteral("上次备份失败（%1）：%2").arg(when, *attempt.failure);
    if (attempt.leftOut.isEmpty())
        return std::nullopt;
    // The free text goes in last, so that no later arg() can replace a "%" sequence in it.
    return QStringLiteral("上次备份（%1）未包含 %2 项无法归档的内容：%3")
        .arg(when)
        .arg(attempt.leftOut.size())
        .arg(BackupLeftOut::describe(attempt.leftOut));
}

QString BackupRestoreModel::backupDoneText(int maxBackups, const BackupManager::Result &result)
{
    QString text = QStringLiteral("已完成一份新的备份（自动备份保留最近 %1 份）").arg(maxBackups);
    if (!result.leftOut.isEmpty())
        text += QStringLiteral("\n\n这份备份未包含 %1 项无法归档的内容：%2")
                    .arg(result.leftOut.size())
                    .arg(BackupLeftOut::describe(result.leftOut));
    return text;
}

QString BackupRestoreModel::confirmationText(const BackupManifest &manifest)
{
    // Archives of builds that wrote no build number show the version alone.
    const QString build =
        manifest.buildNumber.isEmpty() ? QString() : QStringLiteral(" (") + manifest.buildNumber + QStringLiteral(")");
    return QStringLiteral("备份时间：") + DateFormatters::chineseDateTime().string(manifest.createdAt)
        + QStringLiteral("\n来源：") + manifest.sourcePath + QStringLiteral("\n版本：") + manifest.appVersion + build
        + QStringLiteral("\n\n当前数据将被替换。建议先手动导出一份备份。");
}

void BackupRestoreModel::runImmediateBackup()
{
    if (m_backingUp || m_restoring)
        return;
    // Set before the work is posted, so a second click is already refused while the job waits for
    // a worker.
    m_backingUp = true;
    Q_EMIT changed();
    BackupManager *backups = m_services.backups;
    Background::runThen(executor(), this, [backups] { return backups->backup(); },
                        [this, max = backups->maxBackups()](QFuture<BackupManager::Result> done) {
                            // Asked first because done.result() would throw again after a failure;
                            // the text below reads the result only when there is none.
                            const std::optional<QString> failure = backupRestoreFailure(done);
                            // Cleared before the signals, so that their receivers already find the
                            // model idle.
                            m_backingUp = false;
                            Q_EMIT changed();
                            Q_EMIT backupResultReady(failure ? QStringLiteral("备份失败：") + *failure
                                                             : backupDoneText(max, done.result()));
                        });
}

void BackupRestoreModel::chooseArchive(const QString &path)
{
    if (path.isEmpty() || m_readingManifest)
        return;
    m_readingManifest = true;
    BackupManager *backups = m_services.backups;
    Background::runThen(executor(), this, [backups, path] { return backups->readManifest(path); },
                        [this, path](QFuture<BackupManifest> read) {
                            // Cleared ahead of the checks, so each way out below lets another
                            // archive be chosen.
                            m_readingManifest = false;
                            if (const std::optional<QString> failure = backupRestoreFailure(read)) {
                                Q_EMIT backupResultReady(QStringLiteral("读取备份信息失败：") + *failure);
                                return;
                            }
                            const BackupManifest manifest = read.result();
                            // A manifest that reads well but names another application never
                            // becomes pending, so performRestore() cannot reach it.
                            if (manifest.appName != QLatin1String("Zavelo")) {
                                Q_EMIT backupResultReady(QStringLiteral("所选文件不是 Zavelo 备份。"));
                                return;
                            }
                            // Stored before the confirmation is requested: a receiver that calls
                            // performRestore() at once must find the path.
                            m_pendingPath = path;
                            m_pendingManifest = manifest;
                            Q_EMIT restoreConfirmationRequested(confirmationText(manifest));
                        });
}

void BackupRestoreModel::performRestore()
{
    if (!m_pendingPath || m_restoring)
        return;
    const QString path = *m_pendingPath;
    // Maintenance begins before the restoring flag is set and before any work is posted;
    // endFailedRestore() undoes the two in reverse.
    if (m_services.onMaintenance)
        m_services.onMaintenance(true);
    setRestoring(true);
    qCInfo(Logger::app, "开始从备份恢复");
    BackupManager *backups = m_services.backups;
    Background::runThen(
        executor(), this,
        [backups, path] {
            // The order matters: if this backup throws, the exception ends the job and restore()
            // is never reached, so the current data is not replaced without it.
            backups->backupSparing(path);
            backups->restore(path);
        },
        [this](QFuture<void> done) {
            const std::optional<QString> failure = backupRestoreFailure(done);
            // Dropped after success and failure alike: another attempt has to start from
            // chooseArchive() again.
            clearPending();
            // The safety backup, and a successful restore's carried-over archives, change
            // what the list shows.
            Q_EMIT changed();
            // Success leaves m_restoring set and the maintenance open, so further backups and
            // restores from this model are refused.
            if (!failure) {
                if (m_services.rebuildIndex)
                    m_services.rebuildIndex();
                // Told only once its alert is answered (markRestoreTold()): a process that
                // ends while the alert shows leaves the telling to the next start.
                Q_EMIT restoreSucceeded(restoredMessage);
                return;
            }
            qCWarning(Logger::app, "从备份恢复失败：%s", qUtf8Printable(*failure));
            // Ending the maintenance reruns the start-up jobs, whose alerts (the automatic
            // backup failing for the same reason) would cover this one.
            m_failedRestoreWaits = !(m_services.isFrozen && m_services.isFrozen());
            // The waiting flag is set before this signal, so a receiver may call
            // endFailedRestore() directly. With frozen writes the flag stays false, that call does
            // nothing and the model remains restoring. Without an isFrozen callback, writes count
            // as not frozen.
            Q_EMIT restoreFailed(QStringLiteral("导入失败：") + *failure);
        });
}

void BackupRestoreModel::markRestoreTold()
{
    // Taking the completed restore out of the manager is what makes a second call find nothing to
    // tell.
    std::optional<BackupRestorer::Completed> completed = m_services.backups->takeCompletedRestore();
    if (!completed)
        return;
    // The job owns the restore's lock: it outlives this model and the manager.
    auto told = std::make_shared<const BackupRestorer::Completed>(std::move(*completed));
    (void)Background::run(executor(), [told] { told->markTold(); });
}

void BackupRestoreModel::endFailedRestore()
{
    if (!m_failedRestoreWaits)
        return;
    // Reset first, so closing the alert twice cannot end the maintenance twice.
    m_failedRestoreWaits = false;
    // The model leaves the restoring state before the maintenance ends, so whatever
    // onMaintenance(false) starts does not find it still restoring.
    setRestoring(false);
    if (m_services.onMaintenance)
        m_services.onMaintenance(false);
}

void BackupRestoreModel::setRestoring(bool restoring)
{
    // Only a real change is signalled.
    if (restoring == m_restoring)
        return;
    m_restoring = restoring;
    Q_EMIT changed();
    Q_EMIT restoringChanged(restoring);
}

void BackupRestoreModel::clearPending()
{
    m_pendingPath.reset();
    m_pendingManifest.reset();
}
