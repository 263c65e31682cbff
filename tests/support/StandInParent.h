#pragma once

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QTest>
#include <csignal>
#include <optional>
#include <sys/types.h>
#include <unistd.h>

// This test program run again as a stand-in for the application, which a test kills to see
// what becomes of the child processes it started. The stand-in runs only `disabledTest`, a
// DISABLED_ test that starts the child and then waits to be killed; the stand-in or the child
// writes the child's process id, a line, to the file named by childPidFileVariable.
class StandInParent {
public:
    static constexpr const char *childPidFileVariable = "ZAVELO_STAND_IN_CHILD_PID_FILE";

    StandInParent(const QString &disabledTest, const QString &childPidFile,
                  const QProcessEnvironment &extra = QProcessEnvironment())
        : m_childPidFile(childPidFile)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(extra);
        environment.insert(QString::fromLatin1(childPidFileVariable), childPidFile);
        m_process.setProcessEnvironment(environment);
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        m_process.setStandardInputFile(QProcess::nullDevice());
        m_process.start(
            QCoreApplication::applicationFilePath(),
            {QStringLiteral("--gtest_also_run_disabled_tests"), QStringLiteral("--gtest_filter=") + disabledTest});
    }
    ~StandInParent() { kill(); }
    StandInParent(const StandInParent &) = delete;
    StandInParent &operator=(const StandInParent &) = delete;

    // The child's process id once written; nothing when the stand-in ends first or a minute
    // passes (a fault: the child starts within a moment).
    std::optional<pid_t> child()
    {
        QByteArray line;
        const bool written = QTest::qWaitFor(
            [&] {
                line = readChildPidFile();
                return line.endsWith('\n') || m_process.state() == QProcess::NotRunning;
            },
            60'000);
        bool ok = false;
        const pid_t pid = static_cast<pid_t>(line.trimmed().toLongLong(&ok));
        if (!written || !ok || pid <= 0)
            return std::nullopt;
        return pid;
    }

    // What the stand-in wrote, for a failure message.
    QByteArray output() { return m_process.readAll(); }

    void kill()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        ::kill(static_cast<pid_t>(m_process.processId()), SIGKILL);
        m_process.waitForFinished(-1);
    }

    // In the stand-in: writes the child's process id.
    static void reportChild(qint64 pid)
    {
        QFile file(qEnvironmentVariable(childPidFileVariable));
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            file.write(QByteArray::number(pid) + '\n');
    }
    // In the stand-in: waits to be killed.
    [[noreturn]] static void waitToBeKilled()
    {
        for (;;)
            ::pause();
    }

private:
    QByteArray readChildPidFile() const
    {
        QFile file(m_childPidFile);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QString m_childPidFile;
    QProcess m_process;
};
