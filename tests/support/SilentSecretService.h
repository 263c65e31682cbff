#pragma once

#include "support/TempRoot.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTest>
#include <gio/gio.h>
#include <gtest/gtest.h>

#include <csignal>

// A private session bus on which "org.freedesktop.secrets" belongs to a process that never
// reads a message, as a Secret Service whose unlock prompt waits for the user or whose daemon
// hangs: every call to it waits until the caller gives up. The owner is this test program run
// again as the child test `ownerTest` (see ownNameAndStop()); it stops itself once it owns the
// name, so its connection stays open and nothing on it is ever answered.
class SilentSecretService {
public:
    static constexpr const char *ownerVariable = "ZAVELO_SILENT_SECRETS_OWNER";

    static bool isOwnerChild() { return qEnvironmentVariable(ownerVariable) == QLatin1String("1"); }

    // The child's side: owns the name on the bus DBUS_SESSION_BUS_ADDRESS names, then stops.
    static void ownNameAndStop()
    {
        GError *error = nullptr;
        GDBusConnection *bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
        ASSERT_NE(bus, nullptr) << (error ? error->message : "");
        GVariant *reply = g_dbus_connection_call_sync(
            bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "RequestName",
            g_variant_new("(su)", "org.freedesktop.secrets", 4u /* do not queue */), G_VARIANT_TYPE("(u)"),
            G_DBUS_CALL_FLAGS_NONE, -1, nullptr, &error);
        ASSERT_NE(reply, nullptr) << (error ? error->message : "");
        guint32 result = 0;
        g_variant_get(reply, "(u)", &result);
        g_variant_unref(reply);
        ASSERT_EQ(result, 1u) << "not the primary owner";
        std::raise(SIGSTOP);
    }

    // Starts the bus and its silent owner (`ownerTest`, a gtest filter of this program).
    explicit SilentSecretService(const QString &ownerTest)
    {
        const QString config = m_folder.filePath(QStringLiteral("bus.conf"));
        m_folder.write(QStringLiteral("bus.conf"),
                       QStringLiteral("<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\" "
                                      "\"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                                      "<busconfig><type>session</type><listen>%1</listen><auth>EXTERNAL</auth>"
                                      "<policy context=\"default\"><allow send_destination=\"*\" eavesdrop=\"true\"/>"
                                      "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>\n")
                           .arg(address())
                           .toUtf8());
        m_daemon.start(QStringLiteral("dbus-daemon"), {QStringLiteral("--nofork"), QStringLiteral("--config-file=") + config});
        if (!m_daemon.waitForStarted(10000)
            || !QTest::qWaitFor([&] { return QFile::exists(socketPath()); }, 10000))
            return;

        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QString::fromLatin1(ownerVariable), QStringLiteral("1"));
        environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), address());
        m_owner.setProcessEnvironment(environment);
        m_owner.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=") + ownerTest});
        if (!m_owner.waitForStarted(10000))
            return;
        m_ready = QTest::qWaitFor([&] { return isStopped(m_owner.processId()); }, 30000);
    }

    ~SilentSecretService()
    {
        for (QProcess *process : {&m_owner, &m_daemon}) {
            if (process->state() != QProcess::NotRunning) {
                process->kill();
                process->waitForFinished(10000);
            }
        }
    }

    SilentSecretService(const SilentSecretService &) = delete;
    SilentSecretService &operator=(const SilentSecretService &) = delete;

    // The bus runs and its owner holds the name without answering.
    bool isReady() const { return m_ready; }
    QString address() const { return QStringLiteral("unix:path=") + socketPath(); }

private:
    QString socketPath() const { return m_folder.filePath(QStringLiteral("bus")); }

    static bool isStopped(qint64 pid)
    {
        QFile status(QStringLiteral("/proc/%1/status").arg(pid));
        if (!status.open(QIODevice::ReadOnly))
            return false;
        for (const QByteArray &line : status.readAll().split('\n'))
            if (line.startsWith("State:"))
                return line.contains("stopped");
        return false;
    }

    TempRoot m_folder;
    QProcess m_daemon;
    QProcess m_owner;
    bool m_ready = false;
};
