/*
 * Turns inotify's watches on single folders into batches of touched paths for a whole tree. The
 * notifier wakes readAvailable(), which drains the descriptor into consume(); there a record's
 * watch descriptor is looked up in m_folders and the resulting path added to m_pending, which a
 * one-shot timer later hands to the handler. Folder events also add and drop watches, so that
 * m_folders follows the tree. Closing discards the descriptor, the map and the pending batch
 * together.
 */
#include "Core/Storage/InotifyEventStream.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSocketNotifier>
#include <cerrno>
#include <cstring>
#include <sys/inotify.h>
#include <unistd.h>
#include <utility>

namespace {
// Every change of an entry, and a watched folder itself going away; links are not followed.
constexpr uint32_t watchMask = IN_CREATE | IN_DELETE | IN_MODIFY | IN_CLOSE_WRITE | IN_MOVED_FROM | IN_MOVED_TO
    | IN_ATTRIB | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR | IN_DONT_FOLLOW;
} // namespace

InotifyEventStream::InotifyEventStream(QString rootPath, std::chrono::milliseconds latency, Handler handler,
                                       QObject *parent)
    : QObject(parent), m_rootPath(std::move(rootPath)), m_handler(std::move(handler)), m_latencyTimer(this)
{
    m_latencyTimer.setSingleShot(true);
    m_latencyTimer.setTimerType(Qt::PreciseTimer);
    m_latencyTimer.setInterval(latency);
    connect(&m_latencyTimer, &QTimer::timeout, this, [this] { flush(); });
}

InotifyEventStream::~InotifyEventStream()
{
    close();
}

bool InotifyEventStream::open()
{
    if (isOpen())
        return true;
    // readAvailable() reads until nothing is left, which would block the event loop without
    // IN_NONBLOCK.
    m_fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (m_fd < 0)
        return false;
    if (!watchTree(m_rootPath, false)) {
        close();
        return false;
    }
    m_notifier = new QSocketNotifier(m_fd, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, [this] { readAvailable(); });
    return true;
}

void InotifyEventStream::close()
{
    // The notifier goes first, so that it never watches a descriptor number that is closed or
    // already reused.
    delete m_notifier;
    m_notifier = nullptr;
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    m_folders.clear();
    m_latencyTimer.stop();
    m_pending = {};
}

QStringList InotifyEventStream::watchedFolders() const
{
    QStringList folders = m_folders.values();
    folders.sort();
    return folders;
}

void InotifyEventStream::readAvailable()
{
    alignas(inotify_event) char buffer[64 * 1024];
    for (;;) {
        const ssize_t count = ::read(m_fd, buffer, sizeof buffer);
        if (count > 0) {
            consume(QByteArrayView(buffer, count));
            continue;
        }
        if (count < 0 && errno == EINTR)
            continue;
        return; // drained (EAGAIN) or the descriptor failed; either way nothing more now
    }
}

void InotifyEventStream::consume(QByteArrayView records)
{
    qsizetype offset = 0;
    while (offset + qsizetype(sizeof(inotify_event)) <= records.size()) {
        inotify_event event;
        std::memcpy(&event, records.data() + offset, sizeof event);
        const char *nameStart = records.data() + offset + sizeof event;
        offset += qsizetype(sizeof event) + event.len;
        // A record whose name would run past the end is dropped before the name is read.
        if (offset > records.size())
            return;
        // Names are padded with zero bytes up to event.len. A length of 0 gives an empty name,
        // which stands for the watched folder itself.
        const QByteArray name(nameStart, qsizetype(strnlen(nameStart, event.len)));

        if (event.mask & IN_Q_OVERFLOW) {
            markOverflow();
            continue;
        }
        if (event.mask & IN_IGNORED) {
            m_folders.remove(event.wd);
            continue;
        }
        // Records still queued for a watch that unwatchTree() dropped find no folder here and are
        // skipped.
        const auto folder = m_folders.constFind(event.wd);
        if (folder == m_folders.constEnd())
            continue;
        const QString path = name.isEmpty() ? *folder : *folder + QLatin1Char('/') + QFile::decodeName(name);
        note(path);
        if (!(event.mask & IN_ISDIR) || name.isEmpty())
            continue;
        // A new folder may have been filled before its watch existed, so its contents are reported
        // as well. A rename inside the tree comes as IN_MOVED_FROM, then IN_MOVED_TO: the old
        // paths are dropped before the new ones are watched.
        if (event.mask & IN_CREATE)
            watchTree(path, true);
        else if (event.mask & IN_MOVED_TO)
            watchTree(path, false);
        else if (event.mask & IN_MOVED_FROM)
            unwatchTree(path);
    }
}

bool InotifyEventStream::watchTree(const QString &dir, bool reportEntries)
{
    const int wd = inotify_add_watch(m_fd, QFile::encodeName(dir).constData(), watchMask);
    if (wd < 0)
        return false; // gone already, or no watch left: its events stay unseen
    m_folders.insert(wd, dir); // an already watched folder keeps its descriptor under its current path

    // Listed only after the watch is set: an entry made in between may then be seen twice, but not
    // missed.
    const QFileInfoList entries = QDir(dir).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System
                                                          | QDir::NoDotAndDotDot);
    for (const QFileInfo &entry : entries) {
        if (reportEntries)
            note(entry.filePath());
        // isDir() is also true for a link to a folder, so links are ruled out separately.
        if (entry.isDir() && !entry.isSymLink())
            watchTree(entry.filePath(), reportEntries);
    }
    return true;
}

void InotifyEventStream::unwatchTree(const QString &dir)
{
    // The slash spares siblings: dropping "/a/b" must leave "/a/bc" watched.
    const QString prefix = dir + QLatin1Char('/');
    for (auto it = m_folders.begin(); it != m_folders.end();) {
        if (*it == dir || it->startsWith(prefix)) {
            inotify_rm_watch(m_fd, it.key());
            it = m_folders.erase(it);
        } else {
            ++it;
        }
    }
}

void InotifyEventStream::note(const QString &path)
{
    m_pending.paths.append(path);
    // A running timer is not restarted, so steady events cannot put a batch off: with a latency of
    // 200 ms, events at 0, 150 and 190 ms go out together at 200.
    if (!m_latencyTimer.isActive())
        m_latencyTimer.start();
}

void InotifyEventStream::markOverflow()
{
    m_pending.overflowed = true;
    if (!m_latencyTimer.isActive())
        m_latencyTimer.start();
    // Folders created while events were dropped would otherwise stay unwatched.
    if (isOpen())
        watchTree(m_rootPath, false);
}

void InotifyEventStream::flush()
{
    // Emptied before the handler runs, so paths noted meanwhile open a new batch.
    const Batch batch = std::exchange(m_pending, {});
    if (!batch.paths.isEmpty() || batch.overflowed)
        m_handler(batch);
}
