#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <fcntl.h>
#include <future>
#include <gtest/gtest.h>
#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <sys/signalfd.h>
#include <thread>
#include <unistd.h>

// A regular file whose opening waits, as a read of a file on a hung network mount waits: a
// thread of the fixture holds a write lease on it, and the kernel holds back any other open of
// it until the lease is given up. The thread gives it up as soon as an open waits, and notes
// that one did, so a test learns that the code under test opened the file instead of freezing
// for the kernel's lease break time (45 s by default). The test owns the file: no root rights
// are needed.
class LeasedFile {
public:
    LeasedFile(const QString &path, const QByteArray &content) : m_path(QFile::encodeName(path))
    {
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        EXPECT_EQ(file.write(content), content.size());
        file.close();
        std::promise<bool> leased;
        std::future<bool> answer = leased.get_future();
        m_holder = std::thread([this, &leased] { hold(leased); });
        m_leased = answer.get();
    }
    ~LeasedFile()
    {
        const std::uint64_t stop = 1;
        EXPECT_EQ(::write(m_stop, &stop, sizeof stop), ssize_t(sizeof stop));
        m_holder.join();
        ::close(m_stop);
    }
    LeasedFile(const LeasedFile &) = delete;
    LeasedFile &operator=(const LeasedFile &) = delete;

    // False where the file system takes no lease.
    bool isLeased() const { return m_leased; }
    bool wasOpened() const { return m_opened.load(); }

private:
    static int breakSignal() { return SIGRTMIN + 4; }

    void hold(std::promise<bool> &leased)
    {
        // The break notice is a signal: this thread alone blocks it and reads it from a
        // descriptor, and it is the one the lease names as the one to tell.
        sigset_t notice;
        sigemptyset(&notice);
        sigaddset(&notice, breakSignal());
        pthread_sigmask(SIG_BLOCK, &notice, nullptr);
        const int notices = ::signalfd(-1, &notice, SFD_CLOEXEC);
        const int file = ::open(m_path.constData(), O_RDONLY | O_CLOEXEC);
        const f_owner_ex self{F_OWNER_TID, ::gettid()};
        // Taking the lease names the whole process as its owner; the thread is named after.
        const bool held = notices >= 0 && file >= 0 && ::fcntl(file, F_SETSIG, breakSignal()) == 0
            && ::fcntl(file, F_SETLEASE, F_WRLCK) == 0 && ::fcntl(file, F_SETOWN_EX, &self) == 0;
        leased.set_value(held);
        if (held) {
            pollfd waits[] = {{notices, POLLIN, 0}, {m_stop, POLLIN, 0}};
            while (::poll(waits, 2, -1) < 0 && errno == EINTR) {}
            if (waits[0].revents & POLLIN) {
                m_opened = true;
                ::fcntl(file, F_SETLEASE, F_UNLCK);
            }
        }
        if (file >= 0)
            ::close(file);
        if (notices >= 0)
            ::close(notices);
    }

    const QByteArray m_path;
    const int m_stop = ::eventfd(0, EFD_CLOEXEC);
    std::atomic<bool> m_opened{false};
    bool m_leased = false;
    std::thread m_holder;
};
