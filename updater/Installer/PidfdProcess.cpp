/*
 * Watches one process through a pidfd and reports on the application folder it runs from. Opening
 * reads that folder at once, and later queries refresh it while the process lives, then fall back
 * on the remembered value. The identifier is looked up in that folder, so it can still be answered
 * after the process has ended.
 */
#include "updater/Installer/PidfdProcess.h"

#include "updater/BundleInfo.h"
#include "updater/UpdateFileReader.h"

#include <QFileInfo>

#include <csignal>
#include <poll.h>
#include <sys/syscall.h>
#include <unistd.h>

PidfdProcess::PidfdProcess(qint64 pid, int fd, QString readyFile) : m_pid(pid), m_fd(fd), m_readyFile(std::move(readyFile)) {}

std::unique_ptr<PidfdProcess> PidfdProcess::open(qint64 pid, QString readyFile)
{
    const int fd = int(::syscall(SYS_pidfd_open, pid_t(pid), 0));
    if (fd < 0)
        return nullptr;
    auto process = std::unique_ptr<PidfdProcess>(new PidfdProcess(pid, fd, std::move(readyFile)));
    // The result is dropped on purpose: the call fills m_bundle early, so a process that ends
    // before anyone asks still has a folder to report.
    process->bundlePath();
    return process;
}

std::unique_ptr<PidfdProcess> PidfdProcess::gone(qint64 pid)
{
    // With -1 as descriptor, isTerminated() answers true at once and terminate() and the
    // destructor do nothing.
    return std::unique_ptr<PidfdProcess>(new PidfdProcess(pid, -1, QString()));
}

PidfdProcess::~PidfdProcess()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

std::optional<QString> PidfdProcess::bundlePath() const
{
    if (!isTerminated()) {
        if (const std::optional<QString> bundle = BundleInfo::bundleOfProcess(m_pid))
            m_bundle = QFileInfo(*bundle).canonicalFilePath();
    }
    return m_bundle;
}

std::optional<QString> PidfdProcess::bundleIdentifier() const
{
    const std::optional<QString> bundle = bundlePath();
    if (!bundle)
        return std::nullopt;
    try {
        const QJsonValue identifier = BundleInfo::read(*bundle).value(QStringLiteral("CFBundleIdentifier"));
        if (identifier.isString())
            return identifier.toString();
    } catch (const std::exception &) {
    }
    return std::nullopt;
}

bool PidfdProcess::isFinishedLaunching() const
{
    if (m_readyFile.isEmpty())
        return false;
    try {
        // Content counts, not mere existence: for pid 4242 the text "4242" plus a newline matches,
        // another pid does not.
        return UpdateFileReader::read(m_readyFile, 64).trimmed() == QByteArray::number(m_pid);
    } catch (const std::exception &) {
        return false;
    }
}

bool PidfdProcess::isTerminated() const
{
    if (m_fd < 0)
        return true;
    pollfd entry{m_fd, POLLIN, 0};
    // A zero timeout makes this a snapshot that never waits.
    return ::poll(&entry, 1, 0) > 0;
}

void PidfdProcess::terminate()
{
    if (m_fd >= 0)
        ::syscall(SYS_pidfd_send_signal, m_fd, SIGTERM, nullptr, 0);
}
