/*
 * Runs SystemLogSocket against a real Unix socket and checks where each message ends up. LogReader
 * plays the log daemon at a temporary path, and two CaughtStream objects divert the process's own
 * output and error meanwhile. Each case writes two messages, with the reader possibly stopped or
 * replaced in between, and then compares what the reader got and what the error stream got with
 * the expected split.
 */
#include "Core/Extensions/SystemLogSocket.h"

#include "support/TempRoot.h"

#include <QByteArray>
#include <QByteArrayList>
#include <QFile>
#include <QList>
#include <QRegularExpression>
#include <QString>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <optional>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// This process's standard output or error sent to a file of its own while it lives.
class CaughtStream {
public:
    explicit CaughtStream(int fd) : m_fd(fd), m_file(std::tmpfile())
    {
        // Text still buffered by stdio belongs to the old target, so it is flushed before the
        // descriptor is switched.
        std::fflush(nullptr);
        m_saved = ::dup(m_fd);
        ::dup2(::fileno(m_file), m_fd);
    }
    ~CaughtStream()
    {
        // Flushed while the descriptor still points at the file, so that late buffered text does
        // not leak to the restored stream.
        std::fflush(nullptr);
        ::dup2(m_saved, m_fd);
        ::close(m_saved);
        std::fclose(m_file);
    }
    CaughtStream(const CaughtStream &) = delete;
    CaughtStream &operator=(const CaughtStream &) = delete;

    // Reads with pread() and an offset of its own. The duplicated descriptor shares its file
    // position with m_file, so a plain read or seek would move the place where the next diverted
    // write lands. Text still held in a stdio buffer is not included.
    QByteArray text() const
    {
        QByteArray content;
        char buffer[4096];
        ssize_t read = 0;
        off_t at = 0;
        while ((read = ::pread(::fileno(m_file), buffer, sizeof buffer, at)) > 0) {
            content.append(buffer, read);
            at += read;
        }
        return content;
    }

private:
    int m_fd;
    std::FILE *m_file;
    int m_saved = -1;
};

// A system log's socket at `path`: a reader of datagrams or of a stream.
class LogReader {
public:
    LogReader(const QByteArray &path, int type) : m_type(type)
    {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        // sun_path is a short fixed array; a longer path would be cut to fit, with its ending null
        // kept, so the folder's path must stay short.
        qstrncpy(address.sun_path, path.constData(), sizeof address.sun_path);
        m_socket = ::socket(AF_UNIX, type | SOCK_CLOEXEC, 0);
        EXPECT_EQ(::bind(m_socket, reinterpret_cast<const sockaddr *>(&address), sizeof address), 0) << errno;
        if (type == SOCK_STREAM) {
            EXPECT_EQ(::listen(m_socket, 4), 0);
        }
    }
    ~LogReader() { stop(); }
    LogReader(const LogReader &) = delete;
    LogReader &operator=(const LogReader &) = delete;

    // Gone, as a log daemon that ended; its socket file stays.
    void stop()
    {
        if (m_connection >= 0)
            ::close(m_connection);
        if (m_socket >= 0)
            ::close(m_socket);
        // Resetting both descriptors lets the destructor call stop() again without closing a
        // number that may since belong to something else.
        m_connection = m_socket = -1;
    }

    // What arrived so far, each message as sent.
    QByteArrayList received()
    {
        char buffer[65536];
        // Each recv() returns one whole datagram, so message boundaries come for free. Both
        // branches return everything received since construction, not just what is new.
        if (m_type == SOCK_DGRAM) {
            ssize_t size = 0;
            while ((size = ::recv(m_socket, buffer, sizeof buffer, MSG_DONTWAIT)) > 0)
                m_received.append(QByteArray(buffer, size));
            return m_received;
        }
        // The flags apply to the accepted socket, not to the listening one, which blocks; a client
        // must therefore have connected before this is called. The connection is then kept for
        // later calls.
        if (m_connection < 0)
            m_connection = ::accept4(m_socket, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        ssize_t size = 0;
        while (m_connection >= 0 && (size = ::recv(m_connection, buffer, sizeof buffer, MSG_DONTWAIT)) > 0)
            m_stream.append(buffer, size);
        // Two messages "a" and "b" arrive as a, null, b, null and split into "a", "b" and an empty
        // tail. With nothing received, the single empty piece is the tail and the list comes out
        // empty.
        QByteArrayList lines = m_stream.split('\0');
        EXPECT_TRUE(lines.takeLast().isEmpty()) << "a message ends with a null byte";
        return lines;
    }

private:
    int m_type;
    int m_socket = -1;
    int m_connection = -1;
    QByteArrayList m_received;
    QByteArray m_stream;
};

} // namespace

// Each message goes to the system log while it takes them, else to the standard error,
// never to the standard output; a log that comes back at the same path is used again.
TEST(SystemLogSocketTest, WhatTheLogCannotTakeGoesToTheStandardError)
{
    enum class Log { none, datagrams, stream, goneAfterTheFirst, restartedAfterTheFirst };
    struct Case {
        const char *name;
        Log log;
        int logged; // the messages the log took, in order; the rest went to the standard error
    };
    const QList<Case> cases = {
        {"no socket at the path", Log::none, 0},
        {"a reader of datagrams", Log::datagrams, 2},
        {"a reader of a stream", Log::stream, 2},
        {"a reader gone after the first message", Log::goneAfterTheFirst, 1},
        {"a reader restarted after the first message", Log::restartedAfterTheFirst, 2},
    };
    const QByteArray process = "Zavelo[" + QByteArray::number(qint64(::getpid())) + "]: ";
    const QByteArrayList messages = {QStringLiteral("启动任务 自动备份 失败").toUtf8(), "The X11 connection broke"};
    const QList<QtMsgType> types = {QtInfoMsg, QtWarningMsg};
    // A syslog priority is facility × 8 + severity. For the user facility, 1, that gives 8 + 6 =
    // 14 for info and 8 + 4 = 12 for a warning.
    const QByteArrayList priorities = {"<14>", "<12>"};

    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const TempRoot folder;
        const QByteArray path = QFile::encodeName(folder.filePath(QStringLiteral("log")));
        std::optional<LogReader> reader;
        if (c.log != Log::none)
            reader.emplace(path, c.log == Log::stream ? SOCK_STREAM : SOCK_DGRAM);
        QByteArrayList received;
        QByteArray errors;
        QByteArray output;
        {
            // The inner block limits the diversion: the captured text is copied out before it
            // ends, and the checks after it report to the real streams again.
            const CaughtStream standardOutput(STDOUT_FILENO);
            const CaughtStream standardError(STDERR_FILENO);
            SystemLogSocket log(path);
            log.write(types[0], QString::fromUtf8(messages[0]));
            if (c.log == Log::goneAfterTheFirst || c.log == Log::restartedAfterTheFirst) {
                // Must be drained before the reset, because closing the socket discards what is
                // still queued in it.
                received = reader->received();
                reader.reset();
            }
            // The old socket file outlives its reader and bind() fails on an existing path, so it
            // is removed first. The new reader starts empty, so adding its messages below repeats
            // none.
            if (c.log == Log::restartedAfterTheFirst) {
                ::unlink(path.constData());
                reader.emplace(path, SOCK_DGRAM);
            }
            log.write(types[1], QString::fromUtf8(messages[1]));
            if (reader)
                received += reader->received();
            errors = standardError.text();
            output = standardOutput.text();
        }

        EXPECT_TRUE(output.isEmpty()) << output.toStdString();
        // Stops here on a wrong count, since the loop below indexes received up to c.logged.
        ASSERT_EQ(received.size(), c.logged);
        // The day is padded with a space, not a zero, as in "Jan  5 09:07:03 ".
        static const QRegularExpression stamp(QStringLiteral("^[A-Z][a-z]{2} [ 1-3][0-9] [0-2][0-9]:[0-5][0-9]:[0-6][0-9] "));
        for (int i = 0; i < c.logged; ++i) {
            EXPECT_TRUE(received[i].startsWith(priorities[i])) << received[i].toStdString();
            const QByteArray rest = received[i].mid(priorities[i].size());
            EXPECT_TRUE(stamp.match(QString::fromUtf8(rest)).hasMatch()) << rest.toStdString();
            EXPECT_TRUE(rest.endsWith(process + messages[i])) << rest.toStdString();
        }
        QByteArray expectedErrors;
        // Messages after the first c.logged ones are expected on the error stream, without
        // priority or time stamp, one per line. With logged = 1 that is the second message alone.
        for (qsizetype i = c.logged; i < messages.size(); ++i)
            expectedErrors += process + messages[i] + '\n';
        EXPECT_EQ(errors.toStdString(), expectedErrors.toStdString());
    }
}
