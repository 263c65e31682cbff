#pragma once

#include <QString>
#include <QtGlobal>
#include <optional>

class OpenFolder;

// The room left on the disk that holds a folder, as the checks before a large write ask
// for it (a restore's unpacking, an update package, an imported video). It is read from
// the open folder itself (fstatvfs), not looked up in the mount table: a folder that no
// mount lists as its own (the root of a chroot, a container or a sandbox) has a disk all
// the same. A figure that cannot be read is unknown, never none: an unknown room refuses
// nothing, and a write that does not fit fails with the file system's own error.
class DiskSpace {
public:
    // What this process may still write on the disk of the open folder.
    static DiskSpace of(const OpenFolder &folder);
    // As of(), for the folder at `path` (links followed); unknown when it cannot be opened.
    static DiskSpace at(const QString &path);
    static DiskSpace unknown() { return DiskSpace(std::nullopt); }
    explicit DiskSpace(std::optional<qint64> bytes) : m_bytes(bytes) {}

    std::optional<qint64> bytes() const { return m_bytes; }
    // Whether `needed` bytes can be written with `spare` still free afterwards.
    bool admits(qint64 needed, qint64 spare = 0) const;
    // The most that may be written with `spare` still free: an unpacking's bound, the
    // largest count when unknown.
    qint64 limit(qint64 spare = 0) const;
    // What a refusal tells of a known room: "需要 X，磁盘只剩 Y", with the spare part
    // named when there is one.
    QString shortfallText(qint64 needed, qint64 spare = 0) const;
    // "512 B", "12.0 KB", "300.0 MB", "1.5 GB".
    static QString sizeText(qint64 bytes);

private:
    std::optional<qint64> m_bytes;
};
