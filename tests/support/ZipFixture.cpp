#include "support/ZipFixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <stdexcept>
#include <zlib.h>

namespace {

quint32 crc32Of(const QByteArray &data)
{
    return quint32(crc32(crc32(0L, Z_NULL, 0), reinterpret_cast<const Bytef *>(data.constData()), uInt(data.size())));
}

// Raw DEFLATE, as ZIP entries hold it.
QByteArray deflateRaw(const QByteArray &data)
{
    z_stream stream{};
    if (deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        throw std::runtime_error("cannot deflate the ZIP fixture");
    QByteArray output(int(deflateBound(&stream, uLong(data.size()))), Qt::Uninitialized);
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data.constData()));
    stream.avail_in = uInt(data.size());
    stream.next_out = reinterpret_cast<Bytef *>(output.data());
    stream.avail_out = uInt(output.size());
    const int status = deflate(&stream, Z_FINISH);
    output.resize(qsizetype(stream.total_out));
    deflateEnd(&stream);
    if (status != Z_STREAM_END)
        throw std::runtime_error("cannot deflate the ZIP fixture");
    return output;
}

class LittleEndianWriter {
public:
    void u16(quint32 value)
    {
        m_bytes.append(char(value & 0xFF));
        m_bytes.append(char((value >> 8) & 0xFF));
    }
    void u32(quint32 value)
    {
        u16(value & 0xFFFF);
        u16(value >> 16);
    }
    void bytes(const QByteArray &data) { m_bytes.append(data); }
    qsizetype size() const { return m_bytes.size(); }
    const QByteArray &data() const { return m_bytes; }

private:
    QByteArray m_bytes;
};

constexpr quint32 dosTime = 9u << 11 | 30u << 5;             // 09:30:00
constexpr quint32 dosDate = (2024u - 1980u) << 9 | 3u << 5 | 5u; // 2024-03-05
constexpr quint32 utf8NamesFlag = 0x0800;

} // namespace

ZipFixture &ZipFixture::file(const QString &name, const QByteArray &content, quint32 mode)
{
    m_entries.append({name.toUtf8(), content, crc32Of(content), quint32(content.size()), 0, mode});
    return *this;
}

ZipFixture &ZipFixture::deflated(const QString &name, const QByteArray &content, std::optional<quint32> declaredSize)
{
    m_entries.append({name.toUtf8(), deflateRaw(content), crc32Of(content),
                      declaredSize.value_or(quint32(content.size())), 8, 0100644});
    return *this;
}

ZipFixture &ZipFixture::folder(const QString &name)
{
    return file(name.endsWith(QLatin1Char('/')) ? name : name + QLatin1Char('/'), {}, 040755);
}

ZipFixture &ZipFixture::symbolicLink(const QString &name, const QString &target)
{
    return file(name, target.toUtf8(), 0120777);
}

ZipFixture &ZipFixture::manifest(const QByteArray &json)
{
    return file(QStringLiteral("ZaveloBackupManifest.json"), json);
}

void ZipFixture::writeTo(const QString &path) const
{
    LittleEndianWriter archive;
    LittleEndianWriter directory;
    for (const Entry &entry : m_entries) {
        const quint32 offset = quint32(archive.size());
        const auto compressed = quint32(entry.data.size());
        archive.u32(0x04034b50);
        archive.u16(20);
        archive.u16(utf8NamesFlag);
        archive.u16(entry.method);
        archive.u16(dosTime);
        archive.u16(dosDate);
        archive.u32(entry.crc);
        archive.u32(compressed);
        archive.u32(entry.size);
        archive.u16(quint32(entry.name.size()));
        archive.u16(0);
        archive.bytes(entry.name);
        archive.bytes(entry.data);

        directory.u32(0x02014b50);
        directory.u16(3u << 8 | 30u); // made on Unix
        directory.u16(20);
        directory.u16(utf8NamesFlag);
        directory.u16(entry.method);
        directory.u16(dosTime);
        directory.u16(dosDate);
        directory.u32(entry.crc);
        directory.u32(compressed);
        directory.u32(entry.size);
        directory.u16(quint32(entry.name.size()));
        directory.u16(0);
        directory.u16(0);
        directory.u16(0);
        directory.u16(0);
        directory.u32(entry.mode << 16);
        directory.u32(offset);
        directory.bytes(entry.name);
    }
    const quint32 directoryOffset = quint32(archive.size());
    archive.bytes(directory.data());
    archive.u32(0x06054b50);
    archive.u16(0);
    archive.u16(0);
    archive.u16(quint32(m_entries.size()));
    archive.u16(quint32(m_entries.size()));
    archive.u32(quint32(directory.size()));
    archive.u32(directoryOffset);
    archive.u16(0);

    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(archive.data()) != archive.size())
        throw std::runtime_error("cannot write the ZIP fixture");
}

