#pragma once

#include <QDir>
#include <QFile>
#include <QList>
#include <QString>
#include <cstring>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

// What a user may hand over that is no regular file, made in the test's folder: a named pipe
// (no writer ever comes), a listening socket, a device (the system's null device) and a folder.
class SpecialFiles {
public:
    struct Entry {
        const char *label;
        QString path;
        bool isFolder;
    };

    explicit SpecialFiles(const QString &folder)
    {
        const QString pipe = QDir(folder).filePath(QStringLiteral("pipe"));
        EXPECT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
        const QString socketPath = QDir(folder).filePath(QStringLiteral("socket"));
        m_socket = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const QByteArray native = QFile::encodeName(socketPath);
        EXPECT_LT(size_t(native.size()), sizeof address.sun_path);
        std::strncpy(address.sun_path, native.constData(), sizeof address.sun_path - 1);
        EXPECT_EQ(::bind(m_socket, reinterpret_cast<const sockaddr *>(&address), sizeof address), 0);
        EXPECT_EQ(::listen(m_socket, 1), 0);
        const QString folderPath = QDir(folder).filePath(QStringLiteral("folder"));
        EXPECT_TRUE(QDir().mkpath(folderPath));
        m_entries = {{"named pipe", pipe, false},
                     {"socket", socketPath, false},
                     {"device", QStringLiteral("/dev/null"), false},
                     {"folder", folderPath, true}};
    }
    ~SpecialFiles() { ::close(m_socket); }
    SpecialFiles(const SpecialFiles &) = delete;
    SpecialFiles &operator=(const SpecialFiles &) = delete;

    const QList<Entry> &entries() const { return m_entries; }

private:
    int m_socket = -1;
    QList<Entry> m_entries;
};
