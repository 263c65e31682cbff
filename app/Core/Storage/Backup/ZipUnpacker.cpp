#include "Core/Storage/Backup/ZipUnpacker.h"

#include "Core/Storage/Backup/ArchiveEntryKit.h"
#include "Core/Storage/Backup/CancellationError.h"
#include "Core/Storage/FileError.h"
#include "Core/Storage/FileKit.h"
#include "Core/Storage/UniqueFd.h"
#include "Core/Storage/ZipInflater.h"
#include "Core/Storage/ZipReader.h"

#include <QByteArrayList>
#include <QFile>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <limits>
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

// One record of the directory as it is to come out: a plain file or folder at a safe place.
struct UnpackEntry {
    const ZipReader::CentralRecord &record;
    // Its name in the user's texts.
    QString shownName;
    // The path below the folder: empty and "." parts left out, so two spellings of one
    // place meet there.
    QByteArray relativePath;
    bool isFolder = false;
    // Permission bits to give it, without set-id bits.
    mode_t permissions = 0;
};

// A name that could land outside the folder, or plant a backups or update folder there.
bool isUnsafeName(const ZipReader::CentralRecord &record, const QByteArray &relativePath, bool isFolder)
{
    return record.name.contains('\0') || ArchiveEntryKit::isUnsafeEntryName(QString::fromUtf8(record.name))
        || (relativePath.isEmpty() && !isFolder);
}

bool isFolderRecord(const ZipReader::CentralRecord &record)
{
    return record.name.endsWith('/') || (record.unixMode() & S_IFMT) == S_IFDIR || record.hasDosFolderAttribute();
}

QByteArray unpackRelativePath(const QByteArray &name)
{
    QByteArrayList parts;
    for (const QByteArray &part : name.split('/')) {
        if (!part.isEmpty() && part != ".")
            parts.append(part);
    }
    return parts.join('/');
}

// The record as an entry to unpack; throws Refusal for anything but a plain file or folder
// at a safe name.
UnpackEntry unpackEntryOf(const ZipReader::CentralRecord &record)
{
    UnpackEntry entry{record, record.shownName(), unpackRelativePath(record.name)};
    const mode_t mode = record.unixMode();
    const mode_t type = mode & S_IFMT;
    entry.isFolder = isFolderRecord(record);
    if (isUnsafeName(record, entry.relativePath, entry.isFolder))
        throw ZipUnpacker::Refusal(Kind::unsafeEntry, QStringLiteral("“%1”的路径不安全").arg(entry.shownName));
    if (type == S_IFLNK)
        throw ZipUnpacker::Refusal(Kind::unsafeEntry, QStringLiteral("“%1”是链接").arg(entry.shownName));
    if (type != 0 && type != S_IFREG && type != S_IFDIR)
        throw ZipUnpacker::Refusal(Kind::unsafeEntry,
                                   QStringLiteral("“%1”不是普通文件或文件夹").arg(entry.shownName));
    // Unpacked as a folder, its data would be lost without a word.
    if (entry.isFolder && record.size != 0)
        throw damaged(QStringLiteral("“%1”标为文件夹，却含有数据").arg(entry.shownName));
    const mode_t permissions = mode & 0777;
    entry.permissions = permissions != 0 ? permissions : mode_t(entry.isFolder ? 0755 : 0644);
    return entry;
}

// Throws what a failed creation of the entry's file or folder at `path` means: another
// entry took the place first, the name is more than the file system holds, or the file
// system's own error.
[[noreturn]] void refuseCreation(int error, const UnpackEntry &entry, FileError::Kind kind, const QString &path)
{
    if (error == EEXIST)
        throw damaged(QStringLiteral("“%1”与前面的条目重名").arg(entry.shownName));
    if (error == ENAMETOOLONG)
        throw ZipUnpacker::Refusal(Kind::unwritableName,
                                   QStringLiteral("“%1”的名称或路径太长，无法解压到这里").arg(entry.shownName));
    FileError::throwFromErrno(kind, path, error);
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
    const QString problem = ZipInflater::problemText(outcome, name);
    switch (outcome) {
    case Outcome::whole:
        return;
    case Outcome::longerThanDeclared:
    case Outcome::shorterThanDeclared:
    case Outcome::sizesDisagree:
        throw ZipUnpacker::Refusal(Kind::sizeMismatch, problem);
    case Outcome::encrypted:
    case Outcome::unsupportedMethod:
        throw ZipUnpacker::Refusal(Kind::unsupported, problem);
    case Outcome::checksumMismatch:
    case Outcome::corrupt:
    case Outcome::dataMissing:
    case Outcome::inflaterUnavailable:
    case Outcome::stopped: // the writer throws rather than stop; were it to stop, the file is not whole
        throw damaged(problem);
    }
}

// Creates the folders of entries below `root`, each a real folder. Only the last folder
// made is remembered: archives list their entries folder by folder, and the memory stays
// the same however many folders there are.
class FolderMaker {
public:
    explicit FolderMaker(QByteArray root) : m_root(std::move(root)) {}

    // Makes `relative` and the folders on the way to it, which get the usual mode of a new
    // folder (what the process's umask leaves of 0777).
    void make(const QByteArray &relative, const UnpackEntry &entry)
    {
        for (qsizetype end = 0; end < relative.size();) {
            end = relative.indexOf('/', end + 1);
            if (end < 0)
                end = relative.size();
            const QByteArray prefix = relative.first(end);
            if (m_last == prefix || m_last.startsWith(prefix + '/'))
                continue;
            const QByteArray path = m_root + '/' + prefix;
            if (::mkdir(path.constData(), 0777) == 0)
                continue;
            const int error = errno;
            struct stat status {};
            if (error == EEXIST && ::lstat(path.constData(), &status) == 0 && S_ISDIR(status.st_mode))
                continue;
            if (error == EEXIST && prefix != entry.relativePath)
                throw damaged(QStringLiteral("“%1”的上级文件夹与前面的文件重名").arg(entry.shownName));
            refuseCreation(error, entry, FileError::Kind::createFolderFailed, QFile::decodeName(path));
        }
        m_last = relative;
    }

private:
    QByteArray m_root;
    QByteArray m_last;
};

void unpackFile(const ZipReader &zip, const UnpackEntry &entry, const QByteArray &target, qint64 &total,
                qint64 maxBytes)
{
    const QString path = QFile::decodeName(target);
    UniqueFd file(::open(target.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, S_IRUSR | S_IWUSR));
    if (!file.isValid())
        refuseCreation(errno, entry, FileError::Kind::writeFailed, path);
    CountingWriter writer(file.get(), path, total, maxBytes);
    requireWhole(ZipInflater::read(zip, entry.record, pieceSize,
                                   [&](QByteArrayView piece) {
                                       writer.write(piece);
                                       return true;
                                   }),
                 entry.shownName);
    // A time the archive does not hold validly stays the time of unpacking.
    const ZipReader::CentralRecord &record = entry.record;
    const struct timespec modified = record.modified.isValid()
        ? timespec{time_t(record.modified.toSecsSinceEpoch()), 0}
        : timespec{0, UTIME_OMIT};
    const struct timespec times[2] = {modified, modified};
    if (::fchmod(file.get(), entry.permissions) != 0 || ::futimens(file.get(), times) != 0 || file.close() != 0)
        FileError::throwFromErrno(FileError::Kind::writeFailed, path);
}

// The sizes the entries declare, summed record by record without overflowing, against the
// bound of the archive's kind.
class DeclaredSizes {
public:
    explicit DeclaredSizes(qint64 bound) : m_bound(bound) {}

    // Adds the record's size; throws Refusal (tooLarge), naming it, when the sum passes the
    // bound.
    void add(const ZipReader::CentralRecord &record)
    {
        m_total += std::min(record.size, std::numeric_limits<qint64>::max() - m_total);
        if (m_total > m_bound)
            throw ZipUnpacker::Refusal(Kind::tooLarge,
                                       QStringLiteral("“%1”使压缩包解压后的内容超过 %2 的上限")
                                           .arg(record.shownName(), ZipReader::sizeText(m_bound)));
    }
    qint64 total() const { return m_total; }

private:
    qint64 m_bound;
    qint64 m_total = 0;
};

// The Refusal a format error of the archive stands for.
ZipUnpacker::Refusal refusalOf(const ZipReader::FormatError &error)
{
    using FormatKind = ZipReader::FormatError::Kind;
    const Kind kind = error.kind() == FormatKind::unsupported ? Kind::unsupported
        : error.kind() == FormatKind::tooManyEntries          ? Kind::tooManyEntries
                                                              : Kind::damaged;
    return {kind, error.message()};
}

// Unpacks every entry of the open archive, one record at a time.
qint64 unpackEntries(const ZipReader &zip, const QString &folder, const ZipUnpacker::Limits &limits)
{
    const QByteArray root = QFile::encodeName(folder);
    FolderMaker folders(root);
    DeclaredSizes declared(limits.archiveBytes);
    qint64 total = 0;
    zip.forEachRecord(zip.directory(limits.entries), [&](const ZipReader::CentralRecord &record) {
        CancellationError::throwIfRequested();
        const UnpackEntry entry = unpackEntryOf(record);
        declared.add(record);
        const QByteArray target = root + '/' + entry.relativePath;
        if (entry.isFolder) {
            folders.make(entry.relativePath, entry);
            // The owner keeps full access, so the folder can be filled and removed again.
            if (!entry.relativePath.isEmpty() && ::chmod(target.constData(), entry.permissions | S_IRWXU) != 0)
                FileError::throwFromErrno(FileError::Kind::writeFailed, QFile::decodeName(target));
            return true;
        }
        const qsizetype slash = entry.relativePath.lastIndexOf('/');
        if (slash > 0)
            folders.make(entry.relativePath.first(slash), entry);
        unpackFile(zip, entry, target, total, limits.bytes);
        return true;
    });
    return total;
}

} // namespace

ZipUnpacker::Refusal::Refusal(Kind kind, QString message) : ZaveloError(std::move(message)), m_kind(kind) {}

ZipUnpacker::Survey ZipUnpacker::survey(const QString &archivePath, quint64 maxEntries, qint64 archiveBytes)
{
    const ZipReader zip(archivePath);
    Survey survey;
    DeclaredSizes declared(archiveBytes);
    try {
        zip.forEachRecord(zip.directory(maxEntries), [&](const ZipReader::CentralRecord &record) {
            CancellationError::throwIfRequested();
            if (!survey.unsafeName && isUnsafeName(record, unpackRelativePath(record.name), isFolderRecord(record)))
                survey.unsafeName = record.shownName();
            if (!survey.link && (record.unixMode() & S_IFMT) == S_IFLNK)
                survey.link = record.shownName();
            declared.add(record);
            return true;
        });
    } catch (const ZipReader::FormatError &error) {
        throw refusalOf(error);
    }
    survey.declaredBytes = declared.total();
    return survey;
}

void ZipUnpacker::requireEntriesWithin(const QString &archivePath, quint64 maxEntries)
{
    try {
        ZipReader(archivePath).directory(maxEntries);
    } catch (const ZipReader::FormatError &error) {
        if (error.kind() == ZipReader::FormatError::Kind::tooManyEntries)
            throw Refusal(Kind::tooManyEntries, error.message());
    }
}

qint64 ZipUnpacker::unpack(const QString &archivePath, const QString &folder, const Limits &limits)
{
    const ZipReader zip(archivePath);
    try {
        return unpackEntries(zip, folder, limits);
    } catch (const ZipReader::FormatError &error) {
        throw refusalOf(error);
    }
}
