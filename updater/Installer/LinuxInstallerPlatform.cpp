/*
 * Carries out the installer's system work on Linux through QProcess, /proc and PidfdProcess.
 * Launching builds a filtered environment, starts the bundle's program detached and hands back an
 * object that watches its pid. The search for running copies walks /proc afresh on each call and
 * keeps no state. Verification and swap go to Background::run with copies of their inputs, so the
 * two tasks share nothing with this object, whose one field used here is the key.
 */
#include "updater/Installer/LinuxInstallerPlatform.h"

#include "Core/Concurrency/Background.h"
#include "Core/Extensions/ZaveloError.h"
#include "updater/BundleInfo.h"
#include "updater/Installer/InstallerTasks.h"
#include "updater/Installer/PidfdProcess.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>

#include <sys/stat.h>
#include <unistd.h>

const QStringList LinuxInstallerPlatform::droppedVariables = {
    QStringLiteral("ZAVELO_UI_TESTING"), QStringLiteral("ZAVELO_UI_FIXTURE"), QStringLiteral("ZAVELO_TEST_HOST"),
    QStringLiteral("ZAVELO_UPDATE_READY_FILE")};

LinuxInstallerPlatform::LinuxInstallerPlatform(std::optional<SealKey> trustedKey) : m_trustedKey(std::move(trustedKey)) {}

std::unique_ptr<RunningApp> LinuxInstallerPlatform::processById(qint64 pid)
{
    return PidfdProcess::open(pid);
}

// Old values are filtered out before new ones are appended, so an installer that inherited a ready
// file or fixture does not pass it on.
QStringList LinuxInstallerPlatform::launchEnvironment(const QStringList &current, const std::optional<QString> &fixture,
                                                      const QString &readyFile)
{
    QStringList environment;
    for (const QString &entry : current) {
        // Cut at the first equals sign, so "ZAVELO_UI_FIXTURE=a=b" still gives the name
        // ZAVELO_UI_FIXTURE and is dropped.
        const QString name = entry.section(QLatin1Char('='), 0, 0);
        if (!droppedVariables.contains(name))
            environment.append(entry);
    }
    if (fixture) {
        environment.append(QStringLiteral("ZAVELO_UI_TESTING=1"));
        environment.append(QStringLiteral("ZAVELO_UI_FIXTURE=") + *fixture);
    }
    environment.append(QStringLiteral("ZAVELO_UPDATE_READY_FILE=") + readyFile);
    return environment;
}

std::unique_ptr<RunningApp> LinuxInstallerPlatform::openApp(const QString &bundlePath, const std::optional<QString> &fixture,
                                                            const QString &readyFile)
{
    // Stays in use when the bundle's information can't be read or its name is not a string, is
    // empty or holds a slash, which could lead out of "bin".
    QString executable = QStringLiteral("Zavelo");
    try {
        const QJsonValue name = BundleInfo::read(bundlePath).value(QStringLiteral("CFBundleExecutable"));
        if (name.isString() && !name.toString().contains(QLatin1Char('/')) && !name.toString().isEmpty())
            executable = name.toString();
    } catch (const std::exception &) {
    }
    QProcess process;
    process.setProgram(bundlePath + QStringLiteral("/bin/") + executable);
    process.setEnvironment(launchEnvironment(QProcess::systemEnvironment(), fixture, readyFile));
    // Detached, the program may outlive the installer, so it gets the null device instead of the
    // installer's own streams.
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    qint64 pid = 0;
    if (!process.startDetached(&pid))
        throw ZaveloError(process.errorString());
    // The program can exit between its start and this open; the caller then gets an object for a
    // gone process rather than null.
    if (auto watched = PidfdProcess::open(pid, readyFile))
        return watched;
    return PidfdProcess::gone(pid);
}

// Expects a canonical bundle path: the folder found for each process has its links resolved before
// the comparison, so a path through a symlink would not match.
bool LinuxInstallerPlatform::isRunningCopy(const QString &bundlePath)
{
    const uid_t user = ::getuid();
    const QString own = QString::number(QCoreApplication::applicationPid());
    for (const QString &name : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool numeric = false;
        name.toLongLong(&numeric);
        // Entries such as "sys" are not process ids, and the installer's own process is left out.
        if (!numeric || name == own)
            continue;
        struct stat info {};
        // A process may end after the listing was taken; its failed stat just moves the search on.
        if (::stat(QFile::encodeName(QStringLiteral("/proc/") + name).constData(), &info) != 0 || info.st_uid != user)
            continue;
        // The application's program lies in "bin"; the installer itself runs from "libexec".
        const QFileInfo program(QFileInfo(QStringLiteral("/proc/") + name + QStringLiteral("/exe")).canonicalFilePath());
        // The canonical path is empty when the exe link can't be resolved, so that process is
        // passed over.
        if (program.fileName().isEmpty() || QFileInfo(program.path()).fileName() != QLatin1String("bin"))
            continue;
        const std::optional<QString> bundle = BundleInfo::bundleOfExecutable(program.filePath());
        if (bundle && QFileInfo(*bundle).canonicalFilePath() == bundlePath)
            return true;
    }
    return false;
}

qint64 LinuxInstallerPlatform::ownPid() const
{
    return QCoreApplication::applicationPid();
}

QString LinuxInstallerPlatform::installerBundle() const
{
    return BundleInfo::runningBundlePath().value_or(QString());
}

QFuture<QString> LinuxInstallerPlatform::verify(const QString &target, const LocalUpdateRequest &request,
                                                const QString &updatesDir, CancellationError::StopRequest stop)
{
    // Copied to a local so that the task captures the key itself and not this object, which it
    // would otherwise read from another thread.
    const std::optional<SealKey> key = m_trustedKey;
    return Background::run([target, request, updatesDir, key, stop = std::move(stop)] {
        // Every piece of the verification asks it: the copy's digest, the listings, each
        // entry unpacked and each file of the folder checked against its seal.
        const CancellationError::Scope stopped(stop);
        return InstallerTasks::verify(target, request, updatesDir, key);
    });
}

QFuture<QString> LinuxInstallerPlatform::swap(const QString &stagingFolder, const QString &target,
                                              const LocalUpdateRequest &request)
{
    const std::optional<SealKey> key = m_trustedKey;
    return Background::run([stagingFolder, target, request, key] { return InstallerTasks::swap(stagingFolder, target, request, key); });
}
