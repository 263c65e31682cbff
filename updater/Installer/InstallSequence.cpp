/*
 * Runs one update from request to result as a chain of steps on the object's thread, with
 * verification and swap handed to the platform as futures. The path is perform, verification,
 * waiting for the old process to quit, swap, launch of the new version and a short check that it
 * stays up. Waiting is done by timed polls, and cancelling or terminating mostly just sets flags
 * that later steps read. Each run ends once, in succeed() or fail(); restore() puts the old
 * version back and then ends in fail() as well. m_backup, m_staging and m_quitFlag record how far
 * the run has come, and fail() decides from them what to report, reopen and remove.
 */
#include "updater/Installer/InstallSequence.h"

#include "Core/Extensions/Logger.h"
#include "Core/Extensions/ZaveloError.h"
#include "Core/Storage/FileKit.h"
#include "updater/BundleInfo.h"
#include "updater/BundleSwap.h"
#include "updater/UpdateFailure.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>

using namespace std::chrono_literals;
using Phase = LocalUpdateStatus::Phase;

namespace {

const QString InstallSequenceCancelledText = QStringLiteral("已取消更新，当前应用保持不变");
const QString InstallSequenceInterruptedText = QStringLiteral("更新被中断，当前应用保持不变");
// This text and the next end in a colon because restore() appends the path of the failed copy.
const QString InstallSequenceNewVersionFailedText = QStringLiteral("新版启动失败，已恢复并重新打开旧版本。失败副本保留在：");
const QString InstallSequenceInterruptedAfterSwapText =
    QStringLiteral("更新被中断，已恢复并重新打开旧版本。新版副本保留在：");

} // namespace

InstallSequence::InstallSequence(Environment environment, QObject *parent)
    : QObject(parent), m_environment(std::move(environment)), m_platform(*m_environment.platform)
{
}

InstallSequence::~InstallSequence()
{
    // The scheduled steps hold a plain `this`, so they must not fire after destruction. Actions of
    // timers that have already fired are still in the list and are called too.
    for (const TimerKit::CancelAction &cancel : m_pending)
        cancel();
}

void InstallSequence::setMessage(const QString &message)
{
    m_message = message;
    Q_EMIT changed();
}

void InstallSequence::after(std::chrono::milliseconds delay, void (InstallSequence::*step)())
{
    m_pending.push_back(m_environment.scheduler(this, delay, [this, step] { (this->*step)(); }));
}

// Shows the message first, then writes the status file. The write may throw, and callers turn that
// into fail(), so a run does not go on unreported.
void InstallSequence::status(Phase phase, const QString &message)
{
    setMessage(message);
    LocalUpdateStatus(phase, message, m_backup, qint32(m_platform.ownPid())).write(m_requestPath);
}

QString InstallSequence::relaunchErrorPath() const
{
    return LocalUpdateRequest::updatesDirectory(m_requestPath) + QStringLiteral("/relaunch-error.txt");
}

std::unique_ptr<RunningApp> InstallSequence::open(const QString &bundle)
{
    // A new name for each launch, so a file left by an earlier launch cannot pass for the sign of
    // this one.
    const QString readyFile = LocalUpdateRequest::folderOf(m_requestPath) + QStringLiteral("/ready-")
        + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    return m_platform.openApp(bundle, m_fixture, readyFile);
}

void InstallSequence::perform(const QString &requestPath)
{
    if (m_started)
        return;
    m_started = true;
    m_requestPath = requestPath;
    // Reports go beside a request only where requests live; a request elsewhere would make
    // the installer replace files in whatever folders lie around it.
    m_reportsBesideRequest = LocalUpdateRequest::isInPlace(requestPath);
    try {
        m_request = LocalUpdateRequest::read(requestPath);
        // The canonical path is empty when the target does not exist; the cleaned absolute path
        // then stands in, so that later messages and checks still have a path.
        const QString canonical = QFileInfo(m_request.targetPath).canonicalFilePath();
        m_target = canonical.isEmpty() ? QDir::cleanPath(QFileInfo(m_request.targetPath).absoluteFilePath()) : canonical;
        m_fixture = m_request.uiFixture;
        // Taken before the parent check and the first status, and held until succeed() or fail()
        // resets it, so it covers verification, swap and restore.
        takeLock();
        checkParent();
        m_updatesDir = LocalUpdateRequest::updatesDirectory(requestPath);
        status(Phase::preparing, QStringLiteral("正在校验更新包…"));
    } catch (...) {
        fail(std::current_exception());
        return;
    }
    startVerification();
}

void InstallSequence::takeLock()
{
    const QString lockPath = QFileInfo(m_target).path() + QStringLiteral("/.Zavelo-update.lock");
    // The lock belongs to the open descriptor, not to the file's existence, so a lock file left
    // behind blocks nobody. O_CLOEXEC keeps the descriptor out of programs started from here,
    // which would otherwise hold the lock on.
    m_lock = std::make_unique<UniqueFd>(::open(QFile::encodeName(lockPath).constData(),
                                               O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, S_IRUSR | S_IWUSR));
    if (!m_lock->isValid() || ::flock(m_lock->get(), LOCK_EX | LOCK_NB) != 0)
        throw UpdateInstaller::Failure(QStringLiteral("另一次更新正在进行，或安装目录不可写，请稍后重试"));
}

// The process named in the request must be Zavelo and must run from the target folder; otherwise
// the installer would wait for one application and replace another.
void InstallSequence::checkParent()
{
    const UpdateInstaller::Failure mismatch(QStringLiteral("当前运行的 Zavelo 与更新目标不一致，请重新检查更新"));
    m_application = m_platform.processById(m_request.parentPID);
    if (!m_application)
        throw mismatch;
    if (m_application->bundleIdentifier() != BundleInfo::identifier)
        throw mismatch;
    const std::optional<QString> bundle = m_application->bundlePath();
    if (!bundle || QFileInfo(*bundle).canonicalFilePath() != m_target)
        throw mismatch;
    // Refuses a target reached through a link. If "/opt/current" links to "/opt/Zavelo.app", the
    // process test above passes, but the cleaned request path still reads "/opt/current" and
    // differs.
    if (QDir::cleanPath(QFileInfo(m_request.targetPath).absoluteFilePath()) != m_target)
        throw mismatch;
}

void InstallSequence::startVerification()
{
    m_busy = true;
    // Captured on its own, so the worker can ask for the flag without touching this object. The
    // continuation, bound to `this`, runs on this object's thread.
    const auto stop = m_stopVerification;
    m_platform.verify(m_target, m_request, m_updatesDir, [stop] { return stop->load(); })
        .then(this, [this](QFuture<QString> done) {
            m_busy = false;
            try {
                // result() throws again here what the worker threw.
                m_staging = done.result();
            } catch (...) {
                // Stopped by the signal, or failed on its own while it came: either way
                // the run was interrupted.
                if (m_terminating)
                    fail(InstallSequenceInterruptedText);
                else
                    fail(std::current_exception());
                return;
            }
            afterVerification();
        });
}

void InstallSequence::afterVerification()
{
    if (m_terminating) {
        fail(InstallSequenceInterruptedText);
        return;
    }
    // cancelUpdate() does not stop the verification, so a cancel during it takes effect here.
    if (m_cancelled) {
        fail(InstallSequenceCancelledText);
        return;
    }
    try {
        status(Phase::readyToQuit, QStringLiteral("更新包已验证，正在等待 Zavelo 退出…"));
    } catch (...) {
        fail(std::current_exception());
        return;
    }
    m_deadline = m_environment.now().addSecs(30);
    waitRound();
}

// One look at the old process, repeated every 100 ms for up to 30 s. The order matters: a process
// that has quit is tested before a cancel, so once it is gone the update goes on.
void InstallSequence::waitRound()
{
    if (m_terminating) {
        // Before the swap the installed version stays; reopened when it has quit already.
        m_quitFlag = m_application->isTerminated();
        fail(InstallSequenceInterruptedText);
        return;
    }
    if (m_application->isTerminated()) {
        afterQuit();
        return;
    }
    // A cancel comes from this window's flag or as a file named "cancel" in the request's folder.
    if (m_cancelled || QFileInfo::exists(LocalUpdateRequest::folderOf(m_requestPath) + QStringLiteral("/cancel"))) {
        fail(InstallSequenceCancelledText);
        return;
    }
    if (m_environment.now() < m_deadline) {
        after(100ms, &InstallSequence::waitRound);
        return;
    }
    fail(QStringLiteral("Zavelo 尚未退出，更新已取消。请保存当前内容后重试。"));
}

void InstallSequence::afterQuit()
{
    // Set before anything here can fail, since from now on fail() has to reopen the application
    // the user has closed. With the button off, cancelUpdate() no longer has an effect.
    m_quitFlag = true;
    m_buttonEnabled = false;
    try {
        status(Phase::installing, QStringLiteral("正在安装新版，旧版本将保留…"));
    } catch (...) {
        fail(std::current_exception());
        return;
    }
    startSwap();
}

void InstallSequence::startSwap()
{
    m_busy = true;
    m_platform.swap(*m_staging, m_target, m_request).then(this, [this](QFuture<QString> done) {
        m_busy = false;
        try {
            // From here the old version lives at the backup path, and fail() names it until
            // restore() has moved it back.
            m_backup = done.result();
        } catch (...) {
            fail(std::current_exception());
            return;
        }
        // A swap is not broken off midway; a termination that came during it is answered by
        // undoing the finished swap.
        if (m_terminating) {
            restore(InstallSequenceInterruptedAfterSwapText);
            return;
        }
        setMessage(QStringLiteral("正在打开新版 Zavelo…"));
        openNewVersion();
    });
}

void InstallSequence::openNewVersion()
{
    try {
        m_newInstance = open(m_target);
    } catch (...) {
        qCCritical(Logger::app) << "opening the new version failed:" << ZaveloError::describe(std::current_exception());
        m_newInstance.reset();
        // Goes straight to restore(), as there is no new process to stop first.
        restore(InstallSequenceNewVersionFailedText);
        return;
    }
    const std::optional<QString> bundle = m_newInstance->bundlePath();
    // The started process must run from the target and must not be the old one. Anything else is
    // no proof that the new version works, so it is stopped and rolled back.
    if (!bundle || QFileInfo(*bundle).canonicalFilePath() != m_target || m_newInstance->pid() == m_request.parentPID) {
        rollBack();
        return;
    }
    m_deadline = m_environment.now().addSecs(15);
    launchPoll();
}

void InstallSequence::launchPoll()
{
    // The new version runs: it stays, unconfirmed, rather than be stopped on the way out.
    if (m_terminating) {
        // Skips the extra second of waiting, but a new version that has already died is still
        // rolled back.
        settleCheck();
        return;
    }
    if (!m_newInstance->isFinishedLaunching() && !m_newInstance->isTerminated() && m_environment.now() < m_deadline) {
        after(100ms, &InstallSequence::launchPoll);
        return;
    }
    // The wait ended by launch, exit or the 15 s limit; only a finished launch with the process
    // still alive goes on.
    if (!m_newInstance->isFinishedLaunching() || m_newInstance->isTerminated()) {
        rollBack();
        return;
    }
    // One more second catches a version that reports its launch and then crashes.
    after(1s, &InstallSequence::settleCheck);
}

void InstallSequence::settleCheck()
{
    if (m_newInstance->isTerminated()) {
        rollBack();
        return;
    }
    succeed();
}

// A running new version is asked to quit and given 10 s before its folder is moved away; one that
// is gone leads to restore() at once.
void InstallSequence::rollBack()
{
    if (m_newInstance && !m_newInstance->isTerminated()) {
        m_newInstance->terminate();
        m_deadline = m_environment.now().addSecs(10);
        quitPoll();
        return;
    }
    restore(InstallSequenceNewVersionFailedText);
}

void InstallSequence::quitPoll()
{
    if (!m_newInstance->isTerminated() && m_environment.now() < m_deadline) {
        after(100ms, &InstallSequence::quitPoll);
        return;
    }
    if (!m_newInstance->isTerminated()) {
        // The new version still runs from the target, so the folders stay as they are. m_backup
        // stays set for the same reason.
        fail(QStringLiteral("新版尚未退出，暂不恢复旧版。请先退出 Zavelo，旧版本保留在：") + *m_backup);
        return;
    }
    restore(InstallSequenceNewVersionFailedText);
}

// Puts the old folder back and reopens it. Ends in fail() even when all of this works, because the
// update itself did not happen.
void InstallSequence::restore(const QString &why)
{
    QString failedCopy;
    try {
        failedCopy = UpdateInstaller::recoveryPath(m_target, true);
        // The new version has to leave first, as moveItem() does not replace anything. If the
        // second move fails, m_backup is still set and fail() tells where the old version lies.
        UpdateInstaller::moveItem(m_target, failedCopy);
        UpdateInstaller::moveItem(*m_backup, m_target);
    } catch (...) {
        fail(std::current_exception());
        return;
    }
    // The backup is in place again; without the reset fail() would name a path that no longer
    // exists.
    m_backup.reset();
    try {
        open(m_target);
    } catch (...) {
        fail(std::current_exception());
        return;
    }
    fail(why + failedCopy);
}

void InstallSequence::succeed()
{
    const QString text = QStringLiteral("已更新到 ") + m_request.manifest.version + QStringLiteral("（")
        + QString::number(m_request.manifest.build) + QStringLiteral("）");
    try {
        status(Phase::completed, text);
    } catch (...) {
        fail(std::current_exception());
        return;
    }
    try {
        // Empties the text an earlier failed run may have left in the same file. The update is
        // already reported as completed, so an error here changes nothing.
        FileKit::writeAtomically(relaunchErrorPath(), QByteArray());
    } catch (const std::exception &) {
    }
    removeStaging();
    m_ended = true;
    // Released before the quit signal, so another update need not wait for this process to end.
    m_lock.reset();
    Q_EMIT quitRequested();
}

void InstallSequence::removeStaging()
{
    if (!m_staging)
        return;
    // Clearing up is best effort: the outcome is settled by now, and a leftover folder must not
    // change it.
    try {
        FileKit::discardTree(*m_staging);
    } catch (const std::exception &) {
    }
    m_staging.reset();
}

void InstallSequence::fail(std::exception_ptr error)
{
    fail(ZaveloError::describe(error));
}

// The single end of every unsuccessful run. The order is report, reopen, clean up, release the
// lock, then quit or show the result. Errors from the file writes and the reopening are swallowed
// so that the later steps still run.
void InstallSequence::fail(const QString &message)
{
    // Only the first end counts; a later call would report and reopen a second time.
    if (m_ended)
        return;
    m_ended = true;
    QString text = message;
    if (m_backup)
        text += QStringLiteral("\n旧版本保留在：") + *m_backup;
    qCCritical(Logger::app) << "update not completed:" << text;
    setMessage(text);
    if (m_reportsBesideRequest) {
        try {
            // Written directly and not through status(), which would show the message again and
            // replace nothing else.
            LocalUpdateStatus(Phase::failed, text, m_backup, qint32(m_platform.ownPid())).write(m_requestPath);
        } catch (const std::exception &) {
        }
        try {
            FileKit::writeAtomically(relaunchErrorPath(), text.toUtf8());
        } catch (const std::exception &) {
        }
    }
    // Reopens only when the old application had quit and no copy runs from the target. After a
    // successful restore() the old version is normally running already, so this prevents a second
    // one. The reports above are written before it starts.
    if (m_quitFlag && !m_platform.isRunningCopy(m_target)) {
        try {
            open(m_target);
        } catch (const std::exception &) {
        }
    }
    m_progressRunning = false;
    removeStaging();
    m_lock.reset();
    // Whoever cancelled or terminated needs no result to read, so the installer quits at once.
    if (m_cancelled || m_terminating) {
        Q_EMIT quitRequested();
        return;
    }
    // Turns the window into a result: the button works again, but cancelUpdate() now ignores it
    // and closeResult() accepts it.
    m_isResult = true;
    m_buttonEnabled = true;
    setMessage(QStringLiteral("更新未完成\n") + text);
}

void InstallSequence::cancelUpdate()
{
    if (!m_buttonEnabled || m_isResult)
        return;
    // Only a flag; afterVerification() or the next waitRound() acts on it.
    m_cancelled = true;
    m_buttonEnabled = false;
    Q_EMIT changed();
}

void InstallSequence::terminate()
{
    if (m_terminating)
        return;
    m_terminating = true;
    m_buttonEnabled = false;
    Q_EMIT changed();
    // Nothing runs that could be left half done: no request taken, or the run is over.
    if (!m_started || m_ended) {
        Q_EMIT quitRequested();
        return;
    }
    // Otherwise the running task's end or the next poll sees the flag and ends the run; a
    // verification stops at its next piece.
    m_stopVerification->store(true);
}

void InstallSequence::closeResult()
{
    // Does nothing while the update is still running, so closing cannot end the installer in the
    // middle of a swap.
    if (m_isResult)
        Q_EMIT quitRequested();
}
