/*
 * Reads a ZIP archive's structure from one open file. directory() searches the tail for the end
 * record, follows the ZIP64 locator if there is one, and yields the place and count that
 * forEachRecord() then walks, parsing each record and checking that entries do not overlap.
 * dataStart() and localRecord() work from local headers instead. File bytes come in through
 * read(), which runs the caller's check and keeps to the size measured at opening. Parsing goes
 * through ZipRecordBytes, whose bounds checks turn a short or lying record into a FormatError.
 */
#include "Core/Storage/ZipReader.h"

#include "Core/Storage/FileError.h"
#include "Core/Storage/FileKit.h"
#include "Core/Storage/ZipEntrySpans.h"

#include <QStringDecoder>
#include <algorithm>
#include <cerrno>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using FormatError = ZipReader::FormatError;

constexpr quint32 zipLocalSignature = 0x04034B50;
constexpr quint32 zipCentralSignature = 0x02014B50;
constexpr quint32 zipEndSignature = 0x06054B50;
constexpr quint32 zip64EndSignature = 0x06064B50;
constexpr quint32 zip64LocatorSignature = 0x07064B50;
// The sizes below are the fixed parts only; names, extra fields and comments follow them with
// lengths the records state.
constexpr qint64 zipLocalHeaderSize = 30;
constexpr qint64 zipEndRecordSize = 22;
constexpr qint64 zip64LocatorSize = 20;
constexpr qint64 zip64EndRecordSize = 56;
constexpr qint64 zipMaxCommentSize = 0xFFFF;
constexpr qint64 zipCentralHeaderSize = 46;
constexpr quint16 zip64ExtraId = 0x0001;
constexpr quint16 zipTimestampExtraId = 0x5455;
// A 32-bit size or offset with this value has its real number in the ZIP64 extra field.
constexpr quint32 zipFullField = 0xFFFFFFFF;
// The directory is read a window at a time. A record is at most its fixed part and three
// fields of up to 65,535 bytes, so a window this large always holds a whole one.
constexpr qint64 zipDirectoryWindow = qint64(1) << 20;
// Names longer than this are shown with their middle left out.
constexpr qsizetype zipShownNameHead = 60;
constexpr qsizetype zipShownNameTail = 40;

FormatError zipDamaged(const QString &what)
{
    return {FormatError::Kind::damaged, QStringLiteral("压缩包已损坏：") + what};
}

FormatError zipSplit()
{
    return {FormatError::Kind::unsupported, QStringLiteral("不支持分卷压缩包")};
}

// Little-endian numbers of a record read from the archive; reading past its end means the
// archive is cut short or lies about its layout.
class ZipRecordBytes {
public:
    explicit ZipRecordBytes(QByteArray bytes) : m_bytes(std::move(bytes)) {}

    qint64 size() const { return m_bytes.size(); }
    quint64 number(qint64 at, int width) const
    {
        if (at < 0 || at + width > m_bytes.size())
            throw zipDamaged(QStringLiteral("记录不完整"));
        // Goes from the last byte to the first, so the bytes 50 4B 03 04 give 0x04034B50, on a
        // processor of either byte order.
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
            throw zipDamaged(QStringLiteral("记录不完整"));
        return m_bytes.mid(at, length);
    }

private:
    QByteArray m_bytes;
};

// An end record at `at` of `tail` whose comment ends within it, and where its comment ends.
std::optional<qint64> zipEndRecordAt(const ZipRecordBytes &tail, qint64 at)
{
    if (tail.u32(at) != zipEndSignature)
        return std::nullopt;
    // The comment length is the last field of the fixed part. The signature alone could be chance
    // bytes, so a candidate whose comment would run past the tail does not count.
    const qint64 commentEnd = at + zipEndRecordSize + tail.u16(at + 20);
    return commentEnd <= tail.size() ? std::optional<qint64>(commentEnd) : std::nullopt;
}

ZipReader::Directory zipFindDirectory(const ZipReader &zip)
{
    // The end record is followed by at most its comment, so it starts within the last 22 + 65,535
    // bytes. A smaller file is read whole, and one under 22 bytes leaves the loop below nothing to
    // try.
    const qint64 tailStart = std::max<qint64>(0, zip.size() - zipEndRecordSize - zipMaxCommentSize);
    const ZipRecordBytes tail(zip.read(tailStart, zip.size() - tailStart));
    qint64 end = -1;
    // Searches backwards and stops at the first match, so `end` is the last candidate in the file.
    for (qint64 at = tail.size() - zipEndRecordSize; at >= 0 && end < 0; --at) {
        if (zipEndRecordAt(tail, at))
            end = at;
    }
    if (end < 0)
        throw zipDamaged(QStringLiteral("找不到压缩包目录"));
    // The last end record may stand inside the comment of an earlier one: a comment is free
    // text, and which of the two places the real directory cannot be told.
    for (qint64 at = end - 1; at >= 0; --at) {
        if (const std::optional<qint64> commentEnd = zipEndRecordAt(tail, at);
            commentEnd && *commentEnd >= end + zipEndRecordSize)
            throw zipDamaged(QStringLiteral("注释中另有一条目录结尾记录"));
    }
    if (tail.u16(end + 4) != 0 || tail.u16(end + 6) != 0)
        throw zipSplit();
    // Order of the fields: offset, size, number of entries. The ZIP64 record below replaces all
    // three when its locator is found.
    ZipReader::Directory place{tail.u32(end + 16), tail.u32(end + 12), tail.u16(end + 10)};

    // The locator has a fixed size and stands directly before the end record, so there is one
    // place to look.
    const qint64 locator = end - zip64LocatorSize;
    if (locator >= 0 && tail.u32(locator) == zip64LocatorSignature) {
        const quint64 recordOffset = tail.u64(locator + 8);
        // Tested while still unsigned: a huge value would turn negative in the cast to qint64.
        // read() then refuses a record with fewer than 56 bytes left.
        if (recordOffset > quint64(zip.size()))
            throw zipDamaged(QStringLiteral("找不到压缩包目录"));
        const ZipRecordBytes record(zip.read(qint64(recordOffset), zip64EndRecordSize));
        if (record.u32(0) != zip64EndSignature)
            throw zipDamaged(QStringLiteral("找不到压缩包目录"));
        if (record.u32(16) != 0 || record.u32(20) != 0)
            throw zipSplit();
        // Values past the file's end are cut to size + 1. That is still too large to pass the next
        // check, yet small enough that offset + size cannot overflow.
        place = {qint64(std::min<quint64>(record.u64(48), quint64(zip.size()) + 1)),
                 qint64(std::min<quint64>(record.u64(40), quint64(zip.size()) + 1)), record.u64(32)};
    }
    if (place.offset + place.size > zip.size())
        throw zipDamaged(QStringLiteral("压缩包目录超出文件末尾"));
    // Every record takes at least its fixed part: a count beyond that is a lie, and taking
    // it would walk past the directory.
    if (place.entries > quint64(place.size / zipCentralHeaderSize))
        throw zipDamaged(QStringLiteral("目录记录的数目与目录大小不符"));
    return place;
}

QDateTime zipDosDateTime(quint16 date, quint16 time)
{
    // The date packs 7 bits of years since 1980, 4 of month and 5 of day: 0x5A21 is 45, 1, 1, so
    // 2025-01-01. The time packs hours, minutes and seconds halved: 0x645C is 12, 34, 28, so
    // 12:34:56.
    const QDate day(1980 + (date >> 9), (date >> 5) & 0x0F, date & 0x1F);
    const QTime clock(time >> 11, (time >> 5) & 0x3F, (time & 0x1F) * 2);
    return QDateTime(day, clock); // local time, as zip writes it
}

// Sizes and offset the ZIP64 field carries for the 32-bit fields that are full, and the
// modification time of the extended timestamp field.
void zipReadExtraFields(const ZipRecordBytes &extra, ZipReader::CentralRecord &record, bool sizeIsFull,
                        bool compressedIsFull, bool offsetIsFull)
{
    // Each field is an id and a length of two bytes each, then its data. Fewer than 4 bytes left
    // over cannot start a field and are ignored.
    for (qint64 at = 0; at + 4 <= extra.size();) {
        const quint16 id = extra.u16(at);
        const quint16 length = extra.u16(at + 2);
        const qint64 data = at + 4;
        if (id == zip64ExtraId) {
            qint64 field = data;
            // Takes the next 8-byte value, staying inside this field rather than merely inside the
            // extra data, and refuses what a signed 64-bit number cannot hold.
            const auto next = [&] {
                if (field + 8 > data + length)
                    throw zipDamaged(QStringLiteral("ZIP64 记录不完整"));
                const quint64 value = extra.u64(field);
                field += 8;
                if (value > quint64(std::numeric_limits<qint64>::max()))
                    throw zipDamaged(QStringLiteral("ZIP64 记录超出范围"));
                return qint64(value);
            };
            // The field carries only the values whose 32-bit form is full, in this fixed order.
            // Reordering the calls would mix them up: if only the offset is full, it is the first
            // value present.
            if (sizeIsFull)
                record.size = next();
            if (compressedIsFull)
                record.compressedSize = next();
            if (offsetIsFull)
                record.localOffset = next();
        } else if (id == zipTimestampExtraId && length >= 5 && (extra.number(data, 1) & 0x01) != 0) {
            record.modified = QDateTime::fromSecsSinceEpoch(qint32(extra.u32(data + 1)), Qt::UTC);
        }
        at = data + length;
    }
}

// The record that starts at `at` of `bytes`, which hold it whole.
ZipReader::CentralRecord zipParseRecord(const ZipRecordBytes &bytes, qint64 at)
{
    ZipReader::CentralRecord record;
    record.madeBy = bytes.u16(at + 4);
    record.flags = bytes.u16(at + 8);
    record.method = bytes.u16(at + 10);
    const quint16 dosTime = bytes.u16(at + 12);
    const quint16 dosDate = bytes.u16(at + 14);
    record.crc = bytes.u32(at + 16);
    const quint32 compressed = bytes.u32(at + 20);
    const quint32 size = bytes.u32(at + 24);
    const quint16 nameLength = bytes.u16(at + 28);
    const quint16 extraLength = bytes.u16(at + 30);
    record.externalAttributes = bytes.u32(at + 38);
    const quint32 offset = bytes.u32(at + 42);
    record.name = bytes.bytes(at + zipCentralHeaderSize, nameLength);
    // The 32-bit values go in first, so that the extra fields overwrite just those that were full.
    record.compressedSize = compressed;
    record.size = size;
    record.localOffset = offset;
    zipReadExtraFields(ZipRecordBytes(bytes.bytes(at + zipCentralHeaderSize + nameLength, extraLength)), record,
                       size == zipFullField, compressed == zipFullField, offset == zipFullField);
    // The extended timestamp, being UTC, is preferred; the DOS time depends on the local time zone
    // and has steps of two seconds.
    if (!record.modified.isValid())
        record.modified = zipDosDateTime(dosDate, dosTime);
    return record;
}

qint64 zipRecordLength(const ZipRecordBytes &bytes, qint64 at)
{
    // Adds the lengths of name, extra field and comment. Needs the fixed part of the record to be
    // in `bytes` already.
    return zipCentralHeaderSize + bytes.u16(at + 28) + bytes.u16(at + 30) + bytes.u16(at + 32);
}

} // namespace

ZipReader::FormatError::FormatError(Kind kind, QString message) : ZaveloError(std::move(message)), m_kind(kind) {}

QString ZipReader::CentralRecord::shownName() const
{
    // The name's bytes are taken as UTF-8 whatever the record's flags say. The result is for
    // display; `name` keeps the raw bytes.
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString decoded = decoder.decode(name);
    QString shown;
    shown.reserve(decoded.size());
    for (const QChar c : decoded) {
        // Control characters are spelled out, so a line feed shows as \x0A and cannot break up the
        // message it appears in.
        if (c == QChar(u'\0'))
            shown += QStringLiteral("\\0");
        else if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            shown += QStringLiteral("\\x") + QString::number(c.unicode(), 16).rightJustified(2, u'0').toUpper();
        else
            shown += c;
    }
    // The 1 is the ellipsis: a name is shortened only if that makes it shorter, so 101 characters
    // stay as they are and 102 become 101.
    if (shown.size() > zipShownNameHead + zipShownNameTail + 1)
        shown = shown.first(zipShownNameHead) + QStringLiteral("…") + shown.last(zipShownNameTail);
    return shown;
}

ZipReader::ZipReader(const QString &path, ReadCheck check)
    : m_path(path), m_check(std::move(check)), m_file(FileKit::openRegularFile(path))
{
    // Asks the open descriptor, not the path, so size and time belong to the file being read even
    // if the path is replaced.
    struct stat status {};
    if (::fstat(m_file.get(), &status) != 0)
        FileError::throwFromErrno(FileError::Kind::readFailed, path);
    m_size = status.st_size;
    m_modified = status.st_mtim;
}

QByteArray ZipReader::read(qint64 offset, qint64 length) const
{
    // Runs before every read, even an empty one, and can stop it only by throwing.
    if (m_check)
        m_check();
    // Subtracting from m_size, once the offset is known to lie within it, avoids the overflow that
    // offset + length could have.
    if (offset < 0 || length < 0 || offset > m_size || length > m_size - offset)
        throw zipDamaged(QStringLiteral("记录超出文件末尾"));
    QByteArray bytes(length, Qt::Uninitialized);
    for (qint64 done = 0; done < length;) {
        // pread takes its own offset and leaves the descriptor's position alone. It may return
        // fewer bytes than asked, hence the loop.
        const ssize_t count = ::pread(m_file.get(), bytes.data() + done, size_t(length - done), off_t(offset + done));
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0)
            FileError::throwFromErrno(FileError::Kind::readFailed, m_path);
        if (count == 0) {
            // Shorter than when it was opened: cut while being read.
            if (m_check)
                m_check();
            throw zipDamaged(QStringLiteral("文件在读取时变短"));
        }
        done += count;
    }
    return bytes;
}

ZipReader::Directory ZipReader::directory(quint64 maxEntries) const
{
    const Directory place = zipFindDirectory(*this);
    // The limit is applied to the stated count, before any record is read.
    if (place.entries > maxEntries)
        throw FormatError(FormatError::Kind::tooManyEntries,
                          QStringLiteral("压缩包有 %1 个条目，超过了 %2 个的上限").arg(place.entries).arg(maxEntries));
    return place;
}

void ZipReader::forEachRecord(const Directory &directory, const Visit &visit) const
{
    const qint64 end = directory.offset + directory.size;
    ZipRecordBytes window{QByteArray()};
    qint64 windowStart = directory.offset;
    qint64 at = directory.offset;
    // Brings the `length` bytes from `at` into the window, reading on from `at` when they
    // are not all in it.
    const auto hold = [&](qint64 length) {
        if (at + length <= windowStart + window.size())
            return;
        if (length > end - at)
            throw zipDamaged(QStringLiteral("目录记录不完整"));
        // Reads at least `length` bytes and normally a full window, but never past the directory's
        // end. Positions in the window are therefore always `at - windowStart`.
        windowStart = at;
        window = ZipRecordBytes(read(at, std::min(end - at, std::max(length, zipDirectoryWindow))));
    };
    ZipEntrySpans spans(zipLocalHeaderSize);
    for (quint64 index = 0; index < directory.entries; ++index) {
        // Two steps: the fixed part must be present before the record's full length can be worked
        // out from it. The second hold() may move the window, so offsets are computed anew.
        hold(zipCentralHeaderSize);
        if (window.u32(at - windowStart) != zipCentralSignature)
            throw zipDamaged(QStringLiteral("目录记录不完整"));
        const qint64 length = zipRecordLength(window, at - windowStart);
        hold(length);
        const CentralRecord record = zipParseRecord(window, at - windowStart);
        at += length;
        // An entry without its data where the record says is left to whoever reads it.
        const std::optional<qint64> start = dataStart(record);
        // The range covers the local header as well as the data, so even an empty entry takes the
        // 30 bytes that `spans` counts on.
        if (start && !spans.add(record.localOffset, *start + record.compressedSize))
            throw FormatError(FormatError::Kind::overlapping,
                              QStringLiteral("压缩包已损坏：“%1”的数据与另一个条目重叠").arg(record.shownName()));
        // A visitor that stops early also skips the check for surplus records below.
        if (!visit(record))
            return;
    }
    // A count lower than the records the directory holds would leave the rest unread.
    if (end - at >= 4) {
        hold(4);
        if (window.u32(at - windowStart) == zipCentralSignature)
            throw zipDamaged(QStringLiteral("目录中的条目多于结尾记录所记的 %1 个").arg(directory.entries));
    }
}

std::optional<qint64> ZipReader::dataStart(const CentralRecord &record) const
{
    // An archive shorter than a local header makes the right side negative, so every offset is
    // refused.
    if (record.localOffset < 0 || record.localOffset > m_size - zipLocalHeaderSize)
        return std::nullopt;
    const ZipRecordBytes header(read(record.localOffset, zipLocalHeaderSize));
    if (header.u32(0) != zipLocalSignature)
        return std::nullopt;
    // The name and extra lengths come from the local header, since its extra field may differ from
    // the directory's. An entry at 100 with a 5-byte name and 20 extra bytes has its data at 155.
    const qint64 start = record.localOffset + zipLocalHeaderSize + header.u16(26) + header.u16(28);
    if (start > m_size || record.compressedSize > m_size - start)
        return std::nullopt;
    return start;
}

std::optional<ZipReader::LocalRecord> ZipReader::localRecord(qint64 offset) const
{
    if (offset < 0 || offset > m_size - zipLocalHeaderSize)
        return std::nullopt;
    const ZipRecordBytes header(read(offset, zipLocalHeaderSize));
    if (header.u32(0) != zipLocalSignature)
        return std::nullopt;
    const quint16 nameLength = header.u16(26);
    if (nameLength > m_size - offset - zipLocalHeaderSize)
        return std::nullopt;
    LocalRecord local;
    CentralRecord &record = local.record;
    // The local header has the same fields as a directory record at other offsets. Extra fields
    // are not read here, so sizes stay in their 32-bit form and the time is the DOS one.
    record.flags = header.u16(6);
    record.method = header.u16(8);
    record.crc = header.u32(14);
    record.compressedSize = header.u32(18);
    record.size = header.u32(22);
    record.localOffset = offset;
    record.modified = zipDosDateTime(header.u16(12), header.u16(10));
    record.name = read(offset + zipLocalHeaderSize, nameLength);
    local.dataStart = offset + zipLocalHeaderSize + nameLength + header.u16(28);
    return local;
}

QString ZipReader::sizeText(qint64 bytes)
{
    static constexpr struct {
        int shift;
        const char *unit;
    } units[] = {{40, "TB"}, {30, "GB"}, {20, "MB"}, {10, "KB"}};
    for (const auto &unit : units) {
        const qint64 size = qint64(1) << unit.shift;
        // Picks the largest unit that divides the size exactly, so nothing is rounded: 1,572,864
        // bytes is not a whole number of MB and becomes "1536 KB", while 1500 falls through to
        // plain bytes.
        if (bytes >= size && bytes % size == 0)
            return QStringLiteral("%1 %2").arg(bytes >> unit.shift).arg(QLatin1String(unit.unit));
    }
    return QStringLiteral("%1 字节").arg(bytes);
}
