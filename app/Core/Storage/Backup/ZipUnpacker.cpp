#include "Core/Storage/Backup/ZipUnpacker.h"

#include "Core/Storage/Backup/ArchiveEntryKit.h"
#include "Core/Storage/Backup/CancellationError.h"
#include "Core/Storage/FileError.h"
#include "Core/Storage/FileKit.h"
#include "Core/Storage/UniqueFd.h"
#include "Core/Storage/ZipInflater.h"
#include "Core/Storage/ZipReader.h"

#include <QFile>
#include <QList>
#include <QSet>

#include <cerrno>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using Kind = ZipUnpacker::Refusal::Kind;

// Unpacked data is handed out, and written, in pieces of this size.
constexpr qint64 pieceSize = 1 << 20;

ZipUnpacker::Refusal damaged(const QString &what)
{
    return {Kind::damaged, QStringLiteral("压缩包已损坏：") + what};
}

ZipUnpacker::Refusal unsupportedEntry(const QString &name)
{
    return {Kind::unsupported, QStringLiteral("“%1”已加密或使用了不支持的压缩方式").arg(name)};
}

struct Entry {
    ZipReader::CentralRecord record;
    QString name;
    bool isFolder = false;
    // Permission bits to give it, without set-id bits.
    mode_t permissions = 0;

    // The path below the folder, without a trailing slash.
    QByteArray relativePath() const
    {
        QByteArray relative = record.name;
        while (relative.endsWith('/'))
            relative.chop(1);
        return relative;
    }
};

// The directory's entries, each a plain file or folder at a safe name, stored or deflated,
// none twice.
QList<Entry> readEntries(const ZipReader &zip)
{
    QList<Entry> entries;
    QSet<QByteArray> names;
    QList<ZipReader::CentralRecord> records = zip.centralDirectory();
    for (ZipReader::CentralRecord &record : records) {
        Entry entry;
        entry.name = QString::fromUtf8(record.name);
        if (record.name.isEmpty() || record.name.contains('\0') || ArchiveEntryKit::isUnsafeEntryName(entry.name))
            throw ZipUnpacker::Refusal(Kind::unsafeEntry, QStringLiteral("“%1”的路径不安全").arg(entry.name));
        const mode_t mode = record.unixMode();
        const mode_t type = mode & S_IFMT;
        if (type == S_IFLNK)
            throw ZipUnpacker::Refusal(Kind::unsafeEntry, QStringLiteral("“%1”是链接").arg(entry.name));
        if (type != 0 && type != S_IFREG && type != S_IFDIR)
            throw ZipUnpacker::Refusal(Kind::unsafeEntry, QStringLiteral("“%1”不是普通文件或文件夹").arg(entry.name));
        entry.isFolder = record.name.endsWith('/') || type == S_IFDIR || record.hasDosFolderAttribute();
        const mode_t permissions = mode & 0777;
        entry.permissions = permissions != 0 ? permissions : mode_t(entry.isFolder ? 0755 : 0644);
        if (record.isEncrypted() || !ZipInflater::canRead(record.method))
            throw unsupportedEntry(entry.name);
        entry.record = std::move(record);
        const QByteArray key = entry.relativePath();
        if (names.contains(key))
            throw damaged(QStringLiteral("“%1”出现了两次").arg(entry.name));
        names.insert(key);
        entries.append(std::move(entry));
    }
    return entries;
}

// Writes one entry's bytes, counting them against the limit of the whole unpacking.
class CountingWriter {
public:
    CountingWriter(int fd, const QString &path, qint64 &total, qint64 maxBytes)
        : m_fd(fd), m_path(path), m_total(total), m_maxBytes(maxBytes)
    {
    }

    void write(QByteArrayView piece)
    {
        CancellationError::throwIfRequested();
        if (piece.size() > m_maxBytes - m_total)
            throw ZipUnpacker::Refusal(Kind::exceedsLimit, QStringLiteral("解压后的内容超出可用空间"));
        FileKit::writeAll(m_fd, piece.constData(), piece.size(), m_path);
        m_total += piece.size();
    }

private:
    int m_fd;
    const QString &m_path;
    qint64 &m_total;
    qint64 m_maxBytes;
};

// Throws what keeps an entry's data from having come out whole.
void requireWhole(ZipInflater::Outcome outcome, const QString &name)
{
    using Outcome = ZipInflater::Outcome;
    switch (outcome) {
    case Outcome::whole:
        return;
    case Outcome::longerThanDeclared:
        throw ZipUnpacker::Refusal(Kind::sizeMismatch, QStringLiteral("“%1”解压后比它记录的大小更大").arg(name));
    case Outcome::shorterThanDeclared:
        throw ZipUnpacker::Refusal(Kind::sizeMismatch, QStringLiteral("“%1”解压后比它记录的大小更小").arg(name));
    case Outcome::sizesDisagree:
        throw ZipUnpacker::Refusal(Kind::sizeMismatch, QStringLiteral("“%1”的大小记录自相矛盾").arg(name));
    case Outcome::checksumMismatch:
        throw damaged(QStringLiteral("“%1”的校验和不符").arg(name));
    case Outcome::corrupt:
    case Outcome::stopped: // the writer throws rather than stop; were it to stop, the file is not whole
        throw damaged(QStringLiteral("“%1”的数据已损坏").arg(name));
    case Outcome::inflaterUnavailable:
        throw damaged(QStringLiteral("无法解压“%1”").arg(name));
    case Outcome::unsupportedMethod:
        throw unsupportedEntry(name);
    }
}

// Creates the folders on the way to `relative` below `root`, each a real folder.
class FolderMaker {
public:
    explicit FolderMaker(QByteArray root) : m_root(std::move(root)) {}

    void make(const QByteArray &relative)
    {
        qsizetype from = 0;
        while (from < relative.size()) {
            qsizetype slash = relative.indexOf('/', from);
            if (slash < 0)
                slash = relative.size();
            const QByteArray prefix = relative.left(slash);
            from = slash + 1;
            if (prefix.isEmpty() || m_made.contains(prefix))
                continue;
            const QByteArray path = m_root + '/' + prefix;
            if (::mkdir(path.constData(), S_IRWXU) != 0) {
                struct stat status {};
                if (errno != EEXIST || ::lstat(path.constData(), &status) != 0 || !S_ISDIR(status.st_mode))
                    FileError::throwFromErrno(FileError::Kind::createFolderFailed, QFile::decodeName(path),
                                              errno == EEXIST ? ENOTDIR : errno);
            }
            m_made.insert(prefix);
        }
    }

private:
    QByteArray m_root;
    QSet<QByteArray> m_made;
};

void unpackFile(const ZipReader &zip, const Entry &entry, const QByteArray &target, qint64 &total, qint64 maxBytes)
{
    const ZipReader::CentralRecord &record = entry.record;
    const std::optional<ZipReader::LocalHeader> local = zip.localHeader(record.localOffset);
    if (!local)
        throw damaged(QStringLiteral("“%1”的记录不完整").arg(entry.name));
    const qint64 start = local->dataStart();
    if (start > zip.size() || record.compressedSize > zip.size() - start)
        throw damaged(QStringLiteral("“%1”的数据超出文件末尾").arg(entry.name));

    const QString path = QFile::decodeName(target);
    UniqueFd file(::open(target.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, S_IRUSR | S_IWUSR));
    if (!file.isValid())
        FileError::throwFromErrno(FileError::Kind::writeFailed, path);
    CountingWriter writer(file.get(), path, total, maxBytes);
    const ZipInflater::Range range{start, record.compressedSize, record.size, record.crc, record.method};
    requireWhole(ZipInflater::read(zip, range, pieceSize,
                                   [&](QByteArrayView piece) {
                                       writer.write(piece);
                                       return true;
                                   }),
                 entry.name);
    // A time the archive does not hold validly stays the time of unpacking.
    const struct timespec modified = record.modified.isValid()
        ? timespec{time_t(record.modified.toSecsSinceEpoch()), 0}
        : timespec{0, UTIME_OMIT};
    const struct timespec times[2] = {modified, modified};
    if (::fchmod(file.get(), entry.permissions) != 0 || ::futimens(file.get(), times) != 0 || file.close() != 0)
        FileError::throwFromErrno(FileError::Kind::writeFailed, path);
}

// Unpacks every entry of the open archive.
qint64 unpackEntries(const ZipReader &zip, const QString &folder, qint64 maxBytes)
{
    const QList<Entry> entries = readEntries(zip);
    const QByteArray root = QFile::encodeName(folder);
    FolderMaker folders(root);
    qint64 total = 0;
    for (const Entry &entry : entries) {
        CancellationError::throwIfRequested();
        const QByteArray relative = entry.relativePath();
        if (entry.isFolder) {
            folders.make(relative);
            continue;
        }
        const qsizetype slash = relative.lastIndexOf('/');
        if (slash > 0)
            folders.make(relative.left(slash));
        unpackFile(zip, entry, root + '/' + relative, total, maxBytes);
    }
    // Folders keep their own permission bits once everything is in them; the owner keeps
    // full access, so the folder can always be removed again.
    for (const Entry &entry : entries) {
        if (!entry.isFolder)
            continue;
        const QByteArray path = root + '/' + entry.relativePath();
        if (::chmod(path.constData(), entry.permissions | S_IRWXU) != 0)
            FileError::throwFromErrno(FileError::Kind::writeFailed, QFile::decodeName(path));
    }
    return total;
}

} // namespace

ZipUnpacker::Refusal::Refusal(Kind kind, QString message) : ZaveloError(std::move(message)), m_kind(kind) {}

qint64 ZipUnpacker::unpack(const QString &archivePath, const QString &folder, qint64 maxBytes)
{
    const ZipReader zip(archivePath);
    try {
        return unpackEntries(zip, folder, maxBytes);
    } catch (const ZipReader::FormatError &error) {
        throw Refusal(error.kind() == ZipReader::FormatError::Kind::unsupported ? Kind::unsupported : Kind::damaged,
                      error.message());
    }
}
