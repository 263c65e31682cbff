#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>
#include <mutex>
#include <optional>

// What draft files will hold once the changes queued for them have run. A save that returns
// before the disk has its draft records the draft here, and a load made in between reads it
// from here rather than from the file, so it never sees the draft before. Process-wide; any
// thread.
class PendingDraftWrites {
public:
    // A queued change of one file: the content it writes, or nothing when it removes the file.
    using Content = std::optional<QByteArray>;

    static PendingDraftWrites &shared();

    // Notes that `path` will hold `content`; returns the change's number for ran().
    quint64 expect(const QString &path, Content content);
    // The change numbered `change` has run, written or not: from now on the file says what it
    // holds, unless a later change of it is still queued.
    void ran(const QString &path, quint64 change);
    // What `path` will hold, while a change of it is queued.
    std::optional<Content> pending(const QString &path) const;
    // Every path with a change queued.
    QStringList pendingPaths() const;

private:
    struct Change {
        quint64 number = 0;
        Content content;
    };

    mutable std::mutex m_mutex;
    QHash<QString, Change> m_changes;
    quint64 m_lastNumber = 0;
};
