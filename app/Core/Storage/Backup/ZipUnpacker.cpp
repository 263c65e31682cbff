#include "Core/Storage/Backup/ZipUnpacker.h"

#include "Core/Storage/Backup/ArchiveEntryKit.h"
#include "Core/Storage/Backup/CancellationError.h"
#include "Core/Storage/FileError.h"
#include "Core/Storage/UniqueFd.h"

#include <QDateTime>
#include <QFile>
#include <QList>
#include <QScopeGuard>
#include <QSet>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <limits>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

namespace {

using Kind = ZipUnpacker::Refusal::Kind;

constexpr quint32 localSignature = 0x04034B50;
constexpr quint32 centralSignature = 0x02014B50;
constexpr quint32 endSignature = 0x06054B50;
constexpr quint32 zip64EndSignature = 0x06064B50;
constexpr quint32 zip64LocatorSignature = 0x07064B50;
constexpr qint64 endRecordSize = 22;
constexpr qint64 zip64LocatorSize = 20;
constexpr qint64 zip64EndRecordSize = 56;
constexpr qint64 maxCommentSize = 0xFFFF;
constexpr qint64 centralHeaderSize = 46;
constexpr qint64 localHeaderSize = 30;
constexpr quint16 zip64ExtraId = 0x0001;
constexpr quint16 timestampExtraId = 0x5455;
constexpr quint16 encryptedFlag = 0x0001;
constexpr quint16 storedMethod = 0;
constexpr quint16 deflateMethod = 8;
constexpr int unixHost = 3;
constexpr quint32 dosFolderAttribute = 0x10;
// Archive data is read, and unpacked data written, in pieces of this size.
constexpr qint64 pieceSize = 1 << 20;
// The directory is held in memory; no journal's comes near this.
constexpr qint64 maxDirectoryBytes = qint64(512) << 20;

ZipUnpacker::Refusal damaged(const QString &what)
{
    return {Kind::damaged, QStringLiteral("压缩包已损坏：") + what};
}

// Little-endian numbers of a block read from the archive; reading past its end means
// the archive is cut short or lies about its layout.
class Block {
public:
    explicit Block(QByteArray bytes) : m_bytes(std::move(bytes)) {}

    qint64 size() const { return m_bytes.size(); }
    quint64 number(qint64 at, int width) const
    {
        if (at < 0 || at + width > m_bytes.size())
            throw damaged(QStringLiteral("记录不完整"));
        quint64 value = 0;
        for (int i = width - 1; i >= 0; --i)
            value = (value << 8) | uchar(m_bytes[at + i]);
        return value;
    }
    quint16 u16(qint64 at) const { return quint16(number(at, 2)); }
    quint32 u32(qint64 at) const { return quint32(number(at, 4)); }
    quint64 u64(qint64 at) const { return number(at, 8); }
    QByteArray bytes(qint64 at, qint64 length) const
    {
        if (at < 0 || length < 0 || at + length > m_bytes.size())
            throw damaged(QStringLiteral("记录不完整"));
        return m_bytes.mid(at, length);
    }

private:
    QByteArray m_bytes;
};

// The archive, read with pread: only a regular file is read, never through a link.
class ArchiveFile {
public:
    explicit ArchiveFile(const QString &path)
        : m_path(path),
          m_fd(::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC))
    {
        if (!m_fd.isValid())
            FileError::throwFromErrno(FileError::Kind::readFailed, path);
        struct stat status {};
        if (::fstat(m_fd.get(), &status) != 0)
            FileError::throwFromErrno(FileError::Kind::readFailed, path);
        if (!S_ISREG(status.st_mode))
            FileError::throwFromErrno(FileError::Kind::readFailed, path, EINVAL);
        m_size = status.st_size;
    }

    qint64 size() const { return m_size; }

    Block read(qint64 offset, qint64 length) const
    {
        if (offset < 0 || length < 0 || offset > m_size || length > m_size - offset)
            throw damaged(QStringLiteral("记录超出文件末尾"));
        QByteArray bytes(length, Qt::Uninitialized);
        for (qint64 done = 0; done < length;) {
            const ssize_t count = ::pread(m_fd.get(), bytes.data() + done, size_t(length - done), off_t(offset + done));
            if (count < 0 && errno == EINTR)
                continue;
            if (count < 0)
                FileError::throwFromErrno(FileError::Kind::readFailed, m_path);
            if (count == 0)
                throw damaged(QStringLiteral("文件在读取时变短"));
            done += count;
        }
        return Block(std::move(bytes));
    }

private:
    QString m_path;
    UniqueFd m_fd;
    qint64 m_size = 0;
};

struct Entry {
    QByteArray rawName;
    QString name;
    quint16 method = 0;
    quint16 flags = 0;
    quint32 crc = 0;
    qint64 compressedSize = 0;
    qint64 size = 0;
    qint64 localOffset = 0;
    bool isFolder = false;
    // Permission bits to give it, without set-id bits.
    mode_t permissions = 0;
    QDateTime modified;
};

struct Directory {
    qint64 offset = 0;
    qint64 size = 0;
    quint64 entries = 0;
};

Directory findDirectory(const ArchiveFile &archive)
{
    const qint64 tailStart = std::max<qint64>(0, archive.size() - endRecordSize - maxCommentSize);
    const Block tail = archive.read(tailStart, archive.size() - tailStart);
    qint64 end = -1;
    for (qint64 at = tail.size() - endRecordSize; at >= 0; --at) {
        if (tail.u32(at) == endSignature && at + endRecordSize + tail.u16(at + 20) <= tail.size()) {
            end = at;
            break;
        }
    }
    if (end < 0)
        throw damaged(QStringLiteral("找不到压缩包目录"));
    if (tail.u16(end + 4) != 0 || tail.u16(end + 6) != 0)
        throw ZipUnpacker::Refusal(Kind::unsupported, QStringLiteral("不支持分卷压缩包"));
    Directory directory{tail.u32(end + 16), tail.u32(end + 12), tail.u16(end + 10)};

    const qint64 locator = end - zip64LocatorSize;
    if (locator >= 0 && tail.u32(locator) == zip64LocatorSignature) {
        const quint64 recordOffset = tail.u64(locator + 8);
        if (recordOffset > quint64(archive.size()))
            throw damaged(QStringLiteral("找不到压缩包目录"));
        const Block record = archive.read(qint64(recordOffset), zip64EndRecordSize);
        if (record.u32(0) != zip64EndSignature)
            throw damaged(QStringLiteral("找不到压缩包目录"));
        if (record.u32(16) != 0 || record.u32(20) != 0)
            throw ZipUnpacker::Refusal(Kind::unsupported, QStringLiteral("不支持分卷压缩包"));
        directory = {qint64(std::min<quint64>(record.u64(48), quint64(archive.size()) + 1)),
                     qint64(std::min<quint64>(record.u64(40), quint64(archive.size()) + 1)), record.u64(32)};
    }
    if (directory.offset + directory.size > archive.size() || directory.size > maxDirectoryBytes)
        throw damaged(QStringLiteral("压缩包目录超出文件末尾"));
    return directory;
}

QDateTime dosDateTime(quint16 date, quint16 time)
{
    const QDate day(1980 + (date >> 9), (date >> 5) & 0x0F, date & 0x1F);
    const QTime clock(time >> 11, (time >> 5) & 0x3F, (time & 0x1F) * 2);
    return QDateTime(day, clock); // local time, as zip writes it
}

// Sizes and offset the ZIP64 field carries for the 32-bit fields that are full, and the
// modification time of the extended timestamp field.
void readExtraFields(const Block &extra, Entry &entry, bool sizeIsFull, bool compressedIsFull, bool offsetIsFull)
{
    for (qint64 at = 0; at + 4 <= extra.size();) {
        const quint16 id = extra.u16(at);
        const quint16 length = extra.u16(at + 2);
        const qint64 data = at + 4;
        if (id == zip64ExtraId) {
            qint64 field = data;
            const auto next = [&] {
                if (field + 8 > data + length)
                    throw damaged(QStringLiteral("ZIP64 记录不完整"));
                const quint64 value = extra.u64(field);
                field += 8;
                if (value > quint64(std::numeric_limits<qint64>::max()))
                    throw damaged(QStringLiteral("ZIP64 记录超出范围"));
                return qint64(value);
            };
            if (sizeIsFull)
                entry.size = next();
            if (compressedIsFull)
                entry.compressedSize = next();
            if (offsetIsFull)
                entry.localOffset = next();
        } else if (id == timestampExtraId && length >= 5 && (extra.number(data, 1) & 0x01) != 0) {
            entry.modified = QDateTime::fromSecsSinceEpoch(qint32(extra.u32(data + 1)), Qt::UTC);
        }
        at = data + length;
    }
}

QList<Entry> readDirectory(const ArchiveFile &archive)
{
    const Directory directory = findDirectory(archive);
    const Block bytes = archive.read(directory.offset, directory.size);
    QList<Entry> entries;
    QSet<QByteArray> names;
    qint64 at = 0;
    for (quint64 index = 0; index < directory.entries; ++index) {
        if (bytes.u32(at) != centralSignature)
            throw damaged(QStringLiteral("目录记录不完整"));
        Entry entry;
        const quint16 madeBy = bytes.u16(at + 4);
        entry.flags = bytes.u16(at + 8);
        entry.method = bytes.u16(at + 10);
        const quint16 dosTime = bytes.u16(at + 12);
        const quint16 dosDate = bytes.u16(at + 14);
        entry.crc = bytes.u32(at + 16);
        const quint32 compressed = bytes.u32(at + 20);
        const quint32 size = bytes.u32(at + 24);
        const quint16 nameLength = bytes.u16(at + 28);
        const quint16 extraLength = bytes.u16(at + 30);
        const quint16 commentLength = bytes.u16(at + 32);
        const quint32 attributes = bytes.u32(at + 38);
        const quint32 offset = bytes.u32(at + 42);
        entry.rawName = bytes.bytes(at + centralHeaderSize, nameLength);
        entry.name = QString::fromUtf8(entry.rawName);
        entry.compressedSize = compressed;
        entry.size = size;
        entry.localOffset = offset;
        readExtraFields(Block(bytes.bytes(at + centralHeaderSize + nameLength, extraLength)), entry, size == 0xFFFFFFFF,
                        compressed == 0xFFFFFFFF, offset == 0xFFFFFFFF);
        if (!entry.modified.isValid())
            entry.modified = dosDateTime(dosDate, dosTime);
        at += centralHeaderSize + nameLength + extraLength + commentLength;

        if (entry.rawName.isEmpty() || entry.rawName.contains('\0') || ArchiveEntryKit::isUnsafeEntryName(entry.name))
            throw ZipUnpacker::Refusal(Kind::unsafeEntry, QStringLiteral("“%1”的路径不安全").arg(entry.name));
        const mode_t mode = (madeBy >> 8) == unixHost ? mode_t(attributes >> 16) : 0;
        const mode_t type = mode & S_IFMT;
        if (type == S_IFLNK)
            throw ZipUnpacker::Refusal(Kind::unsafeEntry, QStringLiteral("“%1”是链接").arg(entry.name));
        if (type != 0 && type != S_IFREG && type != S_IFDIR)
            throw ZipUnpacker::Refusal(Kind::unsafeEntry, QStringLiteral("“%1”不是普通文件或文件夹").arg(entry.name));
        entry.isFolder = entry.rawName.endsWith('/') || type == S_IFDIR
            || ((madeBy >> 8) != unixHost && (attributes & dosFolderAttribute) != 0);
        const mode_t permissions = mode & 0777;
        entry.permissions = permissions != 0 ? permissions : mode_t(entry.isFolder ? 0755 : 0644);
        if ((entry.flags & encryptedFlag) != 0 || (entry.method != storedMethod && entry.method != deflateMethod))
            throw ZipUnpacker::Refusal(Kind::unsupported,
                                       QStringLiteral("“%1”已加密或使用了不支持的压缩方式").arg(entry.name));
        if (entry.size < 0 || entry.compressedSize < 0)
            throw damaged(QStringLiteral("“%1”的大小无效").arg(entry.name));
        QByteArray key = entry.rawName;
        while (key.endsWith('/'))
            key.chop(1);
        if (names.contains(key))
            throw damaged(QStringLiteral("“%1”出现了两次").arg(entry.name));
        names.insert(key);
        entries.append(std::move(entry));
    }
    return entries;
}

// Writes one entry's bytes, counting them against the entry's declared size and the
// limit of the whole unpacking.
class CountingWriter {
public:
    CountingWriter(int fd, const QString &path, const Entry &entry, qint64 &total, qint64 maxBytes)
        : m_fd(fd), m_path(path), m_entry(entry), m_total(total), m_maxBytes(maxBytes)
    {
    }

    void write(const char *data, qint64 length)
    {
        CancellationError::throwIfRequested();
        if (length > m_entry.size - m_written)
            throw ZipUnpacker::Refusal(Kind::sizeMismatch,
                                       QStringLiteral("“%1”解压后比它记录的大小更大").arg(m_entry.name));
        if (length > m_maxBytes - m_total)
            throw ZipUnpacker::Refusal(Kind::exceedsLimit, QStringLiteral("解压后的内容超出可用空间"));
        m_crc = crc32(m_crc, reinterpret_cast<const Bytef *>(data), uInt(length));
        for (qint64 done = 0; done < length;) {
            const ssize_t count = ::write(m_fd, data + done, size_t(length - done));
            if (count < 0 && errno == EINTR)
                continue;
            if (count < 0)
                FileError::throwFromErrno(FileError::Kind::writeFailed, m_path);
            done += count;
        }
        m_written += length;
        m_total += length;
    }

    // After the last byte: the entry came out whole.
    void finish() const
    {
        if (m_written != m_entry.size)
            throw ZipUnpacker::Refusal(Kind::sizeMismatch,
                                       QStringLiteral("“%1”解压后比它记录的大小更小").arg(m_entry.name));
        if (quint32(m_crc) != m_entry.crc)
            throw damaged(QStringLiteral("“%1”的校验和不符").arg(m_entry.name));
    }

private:
    int m_fd;
    const QString &m_path;
    const Entry &m_entry;
    qint64 &m_total;
    qint64 m_maxBytes;
    qint64 m_written = 0;
    uLong m_crc = crc32(0L, Z_NULL, 0);
};

void copyStored(const ArchiveFile &archive, qint64 start, const Entry &entry, CountingWriter &writer)
{
    if (entry.compressedSize != entry.size)
        throw ZipUnpacker::Refusal(Kind::sizeMismatch, QStringLiteral("“%1”的大小记录自相矛盾").arg(entry.name));
    for (qint64 done = 0; done < entry.compressedSize;) {
        const qint64 length = std::min(pieceSize, entry.compressedSize - done);
        const Block piece = archive.read(start + done, length);
        writer.write(piece.bytes(0, length).constData(), length);
        done += length;
    }
}

void inflateRaw(const ArchiveFile &archive, qint64 start, const Entry &entry, CountingWriter &writer)
{
    z_stream stream{};
    if (inflateInit2(&stream, -MAX_WBITS) != Z_OK)
        throw damaged(QStringLiteral("无法解压“%1”").arg(entry.name));
    const auto end = qScopeGuard([&] { inflateEnd(&stream); });
    QByteArray output(pieceSize, Qt::Uninitialized);
    QByteArray input;
    qint64 read = 0;
    for (;;) {
        if (stream.avail_in == 0 && read < entry.compressedSize) {
            const qint64 length = std::min(pieceSize, entry.compressedSize - read);
            input = archive.read(start + read, length).bytes(0, length);
            read += length;
            stream.next_in = reinterpret_cast<Bytef *>(input.data());
            stream.avail_in = uInt(length);
        }
        stream.next_out = reinterpret_cast<Bytef *>(output.data());
        stream.avail_out = uInt(output.size());
        const int status = ::inflate(&stream, Z_NO_FLUSH);
        const qint64 produced = output.size() - qint64(stream.avail_out);
        if (produced > 0)
            writer.write(output.constData(), produced);
        if (status == Z_STREAM_END)
            return;
        const bool stalled = status == Z_BUF_ERROR && stream.avail_in == 0 && read == entry.compressedSize;
        if ((status != Z_OK && status != Z_BUF_ERROR) || stalled)
            throw damaged(QStringLiteral("“%1”的数据已损坏").arg(entry.name));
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

void unpackFile(const ArchiveFile &archive, const Entry &entry, const QByteArray &target, qint64 &total,
                qint64 maxBytes)
{
    const Block local = archive.read(entry.localOffset, localHeaderSize);
    if (local.u32(0) != localSignature)
        throw damaged(QStringLiteral("“%1”的记录不完整").arg(entry.name));
    const qint64 start = entry.localOffset + localHeaderSize + local.u16(26) + local.u16(28);
    if (start > archive.size() || entry.compressedSize > archive.size() - start)
        throw damaged(QStringLiteral("“%1”的数据超出文件末尾").arg(entry.name));

    const QString path = QFile::decodeName(target);
    UniqueFd file(::open(target.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, S_IRUSR | S_IWUSR));
    if (!file.isValid())
        FileError::throwFromErrno(FileError::Kind::writeFailed, path);
    CountingWriter writer(file.get(), path, entry, total, maxBytes);
    if (entry.method == storedMethod)
        copyStored(archive, start, entry, writer);
    else
        inflateRaw(archive, start, entry, writer);
    writer.finish();
    // A time the archive does not hold validly stays the time of unpacking.
    const struct timespec modified =
        entry.modified.isValid() ? timespec{time_t(entry.modified.toSecsSinceEpoch()), 0} : timespec{0, UTIME_OMIT};
    const struct timespec times[2] = {modified, modified};
    if (::fchmod(file.get(), entry.permissions) != 0 || ::futimens(file.get(), times) != 0 || file.close() != 0)
        FileError::throwFromErrno(FileError::Kind::writeFailed, path);
}

} // namespace

ZipUnpacker::Refusal::Refusal(Kind kind, QString message) : ZaveloError(std::move(message)), m_kind(kind) {}

qint64 ZipUnpacker::unpack(const QString &archivePath, const QString &folder, qint64 maxBytes)
{
    const ArchiveFile archive(archivePath);
    const QList<Entry> entries = readDirectory(archive);
    const QByteArray root = QFile::encodeName(folder);
    FolderMaker folders(root);
    qint64 total = 0;
    for (const Entry &entry : entries) {
        CancellationError::throwIfRequested();
        QByteArray relative = entry.rawName;
        while (relative.endsWith('/'))
            relative.chop(1);
        if (entry.isFolder) {
            folders.make(relative);
            continue;
        }
        const qsizetype slash = relative.lastIndexOf('/');
        if (slash > 0)
            folders.make(relative.left(slash));
        unpackFile(archive, entry, root + '/' + relative, total, maxBytes);
    }
    // Folders keep their own permission bits once everything is in them; the owner keeps
    // full access, so the folder can always be removed again.
    for (const Entry &entry : entries) {
        if (!entry.isFolder)
            continue;
        QByteArray relative = entry.rawName;
        while (relative.endsWith('/'))
            relative.chop(1);
        const QByteArray path = root + '/' + relative;
        if (::chmod(path.constData(), entry.permissions | S_IRWXU) != 0)
            FileError::throwFromErrno(FileError::Kind::writeFailed, QFile::decodeName(path));
    }
    return total;
}
