/*
 * Runs two flows that share the published state. A check reads the manifest on the executor and
 * stores its outcome back on the object's thread, filling m_available only when a newer build can
 * be installed. An install needs that manifest: it writes a request file, launches the helper with
 * it and then polls the helper's status file in timed rounds. The rounds stop through endInstall,
 * which resets the install state and keeps an error if there is one. The two flows exclude each
 * other, because a check clears m_available as it starts and refuses to start during an install.
 */
#include "Shell/UpdateService.h"

#include "Core/Concurrency/Background.h"
#include "Core/Extensions/Logger.h"
#include "Core/Extensions/ZaveloError.h"
#include "Core/Storage/FileError.h"
#include "Core/Storage/RootFiles.h"
#include "updater/BundleInfo.h"
#include "updater/Installer/PidfdProcess.h"
#include "updater/LocalUpdateRequest.h"
#include "updater/LocalUpdateStatus.h"
#include "updater/UpdateArchive.h"
#include "updater/UpdateFailure.h"
#include "updater/UpdateFileReader.h"

#include <QCoreApplication>
#include <QProcess>
#include <QStringDecoder>

using namespace std::chrono_literals;

namespace {

// Gives the text only when the file can be read within 256 KiB and is valid UTF-8; every standard
// exception becomes "no text", so construction does not fail over it.
std::optional<QString> UpdateServiceReadFailureText(const QString &path)
{
    try {
        const QByteArray bytes = UpdateFileReader::read(path, 256 * 1024);
        // Stateless, because these bytes are the whole text: a character cut off at the end is an
        // error instead of waiting for more input.
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        const QString text = decoder(bytes);
        if (decoder.hasError())
            return std::nullopt;
        return text;
    } catch (const std::exception &) {
        return std::nullopt;
    }
}

} // namespace

QString UpdateService::CheckState::message() const
{
    switch (kind) {
    case idle:
        return QStringLiteral("尚未检查");
    case checking:
        return QStringLiteral("正在检查…");
    case noPackage:
        return QStringLiteral("暂无可安装的更新包");
    case upToDate:
        return QStringLiteral("当前已是本地更新通道的最新版本");
    case available:
        return QStringLiteral("有新版本可安装");
    case failed:
        return QStringLiteral("检查失败：") + failure;
    }
    return QString();
}

UpdateService::Environment UpdateService::Environment::standard()
{
    Environment environment;
    environment.currentBuild = &BundleInfo::currentBuild;
    // Found from the executable with its links resolved: already canonical.
    environment.bundlePath = &BundleInfo::runningBundlePath;
    environment.ownPid = QCoreApplication::applicationPid();
    environment.environmentVariable = [](const char *name) -> std::optional<QString> {
        if (!qEnvironmentVariableIsSet(name))
            return std::nullopt;
        return qEnvironmentVariable(name);
    };
    // Detached, so the installer outlives the application it is about to replace.
    environment.launchHelper = [](const QString &program, const QString &requestPath) -> std::unique_ptr<RunningApp> {
        QProcess process;
        process.setProgram(program);
        process.setArguments({requestPath});
        process.setStandardInputFile(QProcess::nullDevice());
        qint64 pid = 0;
        if (!process.startDetached(&pid))
            throw ZaveloError(process.errorString());
        // A handle is returned even when the process cannot be watched, since followRound calls
        // isTerminated on it without a null test.
        if (auto watched = PidfdProcess::open(pid))
            return watched;
        return PidfdProcess::gone(pid);
    };
    environment.executor = &Background::sharedExecutor();
    environment.scheduler = TimerKit::mainThreadScheduler();
    environment.now = [] { return QDateTime::currentDateTimeUtc(); };
    return environment;
}

// m_installError is read through m_paths, so m_paths must stay declared before it; the paths
// argument has already been moved from by then.
UpdateService::UpdateService(DiskPaths paths, Environment environment, QObject *parent)
    : QObject(parent), m_paths(std::move(paths)), m_environment(std::move(environment)),
      m_installError(UpdateServiceReadFailureText(m_paths.updatesDir() + QStringLiteral("/relaunch-error.txt")))
{
}

UpdateService::~UpdateService()
{
    // Cancels the waiting round, whose callback uses this object.
    if (m_nextRound)
        m_nextRound();
}

std::pair<UpdateService::CheckState, std::optional<UpdateManifest>> UpdateService::check(const QString &updatesDir,
                                                                                        qint64 currentBuild)
{
    QByteArray json;
    try {
        json = UpdateFileReader::read(updatesDir + QStringLiteral("/update.json"));
    } catch (const FileError &error) {
        // Only a missing manifest means "no package"; other read errors go on to the caller, which
        // shows the check as failed.
        if (error.kind() == FileError::Kind::noSuchFile)
            return {CheckState{CheckState::noPackage, {}}, std::nullopt};
        throw;
    }
    const UpdateManifest manifest = UpdateManifest::decode(json);
    // Must come before the comparison: a build of 0 would otherwise pass as up to date instead of
    // being reported as invalid.
    if (manifest.build < 1 || manifest.version.isEmpty())
        throw UpdateInstaller::Failure(QStringLiteral("更新版本信息无效"));
    // With build 42 running, a manifest for 41 or 42 stops here and 43 goes on.
    if (manifest.build <= currentBuild)
        return {CheckState{CheckState::upToDate, {}}, std::nullopt};
    // Called for its exception alone: a package that cannot be located fails the check, so it is
    // not offered.
    UpdateInstaller::archivePath(manifest, updatesDir);
    return {CheckState{CheckState::available, {}}, manifest};
}

void UpdateService::setAvailable(std::optional<UpdateManifest> manifest)
{
    if (m_available == manifest)
        return;
    m_available = std::move(manifest);
    Q_EMIT availableChanged();
}

void UpdateService::refreshAvailableUpdate()
{
    if (m_isInstalling || m_checkState.kind == CheckState::checking)
        return;
    // Set before the signals below, so a slot that asks for another refresh is turned away by the
    // test above.
    m_checkState = CheckState{CheckState::checking, {}};
    setAvailable(std::nullopt);
    Q_EMIT changed();
    // Both values are fetched here, so the worker uses only its own copies and the static check.
    const QString updatesDir = m_paths.updatesDir();
    const qint64 currentBuild = m_environment.currentBuild();
    Background::runThen(
        *m_environment.executor, this, [updatesDir, currentBuild] { return check(updatesDir, currentBuild); },
        [this](QFuture<std::pair<CheckState, std::optional<UpdateManifest>>> done) {
            try {
                // result() rethrows what the check threw on the worker, which brings it to the
                // catch below. m_available was cleared when the check began, so a failed check
                // leaves nothing to install.
                const auto [state, manifest] = done.result();
                m_checkState = state;
                Q_EMIT changed();
                setAvailable(manifest);
            } catch (...) {
                m_checkState = CheckState{CheckState::failed, ZaveloError::describe(std::current_exception())};
                Q_EMIT changed();
            }
        });
}

void UpdateService::install()
{
    if (m_isInstalling || !m_available)
        return;
    m_isInstalling = true;
    m_installError.reset();
    const RootFiles files(m_paths.rootPath());
    try {
        // Best effort: the install goes on even when the old failure text cannot be blanked.
        files.writeAtomically(m_paths.updatesDir() + QStringLiteral("/relaunch-error.txt"), QByteArray());
    } catch (const std::exception &) {
    }
    m_installProgressMessage = QStringLiteral("正在启动安装助手…");
    Q_EMIT changed();

    const QString bundle = m_environment.bundlePath().value_or(QString());
    LocalUpdateRequest request;
    request.targetPath = bundle;
    request.parentPID = qint32(m_environment.ownPid);
    request.currentBuild = m_environment.currentBuild();
    request.manifest = *m_available;
    // The relaunch opens the root this run chose: a fixture set but empty names the root
    // "Zavelo-UIFixture-" as much as any other fixture does.
    if (m_environment.environmentVariable("ZAVELO_UI_TESTING") == QStringLiteral("1"))
        request.uiFixture = m_environment.environmentVariable("ZAVELO_UI_FIXTURE");
    try {
        // An update folder (or its requests folder) that is a link out of the root takes no
        // request: nothing is written outside the user's data.
        files.requireInside(m_paths.updatesDir() + QStringLiteral("/requests"), FileError::Kind::writeFailed);
        // The request has to be on disk before the launch, as the helper is given only its path. A
        // failure in either step ends the install with that error's text.
        m_requestPath = LocalUpdateRequest::write(request, m_paths.updatesDir());
        m_helper = m_environment.launchHelper(bundle + QStringLiteral("/libexec/ZaveloUpdater"), m_requestPath);
    } catch (...) {
        endInstall(ZaveloError::describe(std::current_exception()));
        return;
    }
    // One limit for the whole hand-off, the wait for the quit included: an install begun at
    // 10:00:00 is cancelled by the first round at or after 10:03:00.
    m_deadline = m_environment.now().addSecs(180);
    followRound();
}

void UpdateService::followRound()
{
    // This round is running, so its cancel action is spent; the destructor must not find it unless
    // a new round is scheduled below.
    m_nextRound = nullptr;
    if (m_environment.now() >= m_deadline) {
        try {
            // The timeout message says the application stays unchanged, so it is given only once
            // the cancel file is written beside the request; if that fails, the write error is
            // shown instead.
            RootFiles(m_paths.rootPath())
                .writeAtomically(LocalUpdateRequest::folderOf(m_requestPath) + QStringLiteral("/cancel"), QByteArray());
        } catch (...) {
            endInstall(ZaveloError::describe(std::current_exception()));
            return;
        }
        endInstall(QStringLiteral("更新准备超时，当前应用保持不变，请重试"));
        return;
    }
    try {
        const LocalUpdateStatus status = LocalUpdateStatus::read(m_requestPath);
        m_installProgressMessage = status.message;
        Q_EMIT changed();
        switch (status.phase) {
        case LocalUpdateStatus::Phase::readyToQuit:
            // Polling continues after this phase, so a later failure, the helper's exit or the
            // deadline can still withdraw the quit through endInstall.
            m_requiresQuit = true;
            Q_EMIT changed();
            break;
        case LocalUpdateStatus::Phase::completed:
            endInstall(std::nullopt);
            return;
        case LocalUpdateStatus::Phase::failed:
            endInstall(status.message);
            return;
        case LocalUpdateStatus::Phase::preparing:
        case LocalUpdateStatus::Phase::installing:
            break;
        }
    } catch (const std::exception &) {
        // Not written yet, or being replaced: the next round reads it.
    }
    // Tested after the status, so a final phase just read takes precedence over the bare fact that
    // the helper has exited.
    if (m_helper->isTerminated()) {
        endInstall(QStringLiteral("安装助手已退出，当前应用保持不变"));
        return;
    }
    // Scheduled only when this round's work is done, so rounds do not overlap; at 150 ms apart, at
    // most about 1200 fit before the deadline.
    m_nextRound = m_environment.scheduler(this, 150ms, [this] { followRound(); });
}

// Callers in followRound must return right after this: the helper is released here, and their
// later isTerminated test would use it. m_available is kept, so the same update can be tried
// again. Without an error, m_installError stays empty as install left it.
void UpdateService::endInstall(std::optional<QString> error)
{
    if (error) {
        qCCritical(Logger::app) << "update hand-off ended:" << *error;
        m_installError = std::move(error);
    }
    m_isInstalling = false;
    m_requiresQuit = false;
    m_installProgressMessage.reset();
    m_helper.reset();
    Q_EMIT changed();
}
