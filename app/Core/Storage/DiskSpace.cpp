/*
 * Measures the free room of a folder's disk and answers whether a write fits. at() opens the
 * folder and hands it to of(), and a failure in either ends as unknown(), an empty optional.
 * admits() and limit() treat that as no restriction, so a caller needs no separate case for it.
 */
#include "Core/Storage/DiskSpace.h"

#include "Core/Storage/OpenFolder.h"

#include <algorithm>
#include <limits>
#include <sys/statvfs.h>

DiskSpace DiskSpace::of(const OpenFolder &folder)
{
    struct statvfs info {};
    if (::fstatvfs(folder.fd(), &info) != 0)
        return unknown();
    // f_bavail: the blocks an unprivileged writer may still take, as a user's write would.
    const auto available = static_cast<unsigned long long>(info.f_bavail);
    // POSIX counts f_bavail in units of f_frsize; f_bsize stands in when that is zero.
    const auto blockSize = static_cast<unsigned long long>(info.f_frsize != 0 ? info.f_frsize : info.f_bsize);
    constexpr auto largest = static_cast<unsigned long long>(std::numeric_limits<qint64>::max());
    // Dividing first finds an overflow before the product is made; such a room is capped at the
    // largest qint64.
    if (blockSize != 0 && available > largest / blockSize)
        return DiskSpace(std::numeric_limits<qint64>::max());
    return DiskSpace(qint64(available * blockSize));
}

DiskSpace DiskSpace::at(const QString &path)
{
    try {
        return of(OpenFolder::open(path, FileError::Kind::readFailed, path));
    } catch (const FileError &) {
        return unknown();
    }
}

bool DiskSpace::admits(qint64 needed, qint64 spare) const
{
    // Subtracting after the first test avoids the sum needed + spare, which could overflow. With
    // 100 bytes left and 30 spare, 70 is admitted and 71 is not.
    return !m_bytes || (*m_bytes >= spare && *m_bytes - spare >= needed);
}

qint64 DiskSpace::limit(qint64 spare) const
{
    if (!m_bytes)
        return std::numeric_limits<qint64>::max();
    // A room already smaller than the spare part gives 0, not a negative bound.
    return std::max<qint64>(*m_bytes - spare, 0);
}

QString DiskSpace::shortfallText(qint64 needed, qint64 spare) const
{
    // Asked only of a known room: an unknown one refuses nothing.
    const QString left = sizeText(m_bytes.value_or(0));
    if (spare <= 0)
        return QStringLiteral("需要 %1，磁盘只剩 %2").arg(sizeText(needed), left);
    return QStringLiteral("需要 %1（%2，另留 %3 余量），磁盘只剩 %4")
        .arg(sizeText(needed + spare), sizeText(needed), sizeText(spare), left);
}

QString DiskSpace::sizeText(qint64 bytes)
{
    if (bytes < 1024)
        return QStringLiteral("%1 B").arg(bytes);
    static const char *const units[] = {"KB", "MB", "GB", "TB"};
    double value = double(bytes) / 1024.0;
    int unit = 0;
    // Stops at TB, the last unit, so larger sizes just grow in number. 1536 bytes leave the loop
    // at once as "1.5 KB".
    while (value >= 1024.0 && unit < 3) {
        value /= 1024.0;
        ++unit;
    }
    return QString::asprintf("%.1f %s", value, units[unit]);
}
