/*
 * Builds ZIP archives in memory and writes them out field by field, and supplies the manifests,
 * memo texts, scripts and folder listings that tests compare. The entry methods only queue a name,
 * content and mode and return the fixture, so calls can be chained; nothing is encoded until
 * writeTo runs. That pass fills two buffers side by side, the local records and the central
 * directory, then joins them and adds an end record. Queue order is archive order, and duplicate
 * or odd names go in as given.
 */
#include "ZipFixture.h"

#include "Core/Storage/Backup/BackupManifest.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QVariant>
#include <stdexcept>

namespace {

// Works bit by bit, without a table: 0u - (crc & 1u) is all ones when the low bit is set and zero
// otherwise, so the polynomial is mixed in only for a set bit. Empty data gives 0, since the start
// value is all ones and the result is inverted.
quint32 crc32Of(const QByteArray &data)
{
    quint32 crc = 0xFFFFFFFFu;
    for (const char byte : data) {
        crc ^= quint8(byte);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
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
        // Low half first: 0x04034b50 goes out as 50 4B 03 04, the "PK" mark that opens a local
        // record.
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
    m_entries.append({name.toUtf8(), content, mode});
    return *this;
}

ZipFixture &ZipFixture::folder(const QString &name)
{
    // A ZIP marks a folder by the trailing slash of its name, so "a" becomes "a/" while "a/" stays
    // as it is.
    m_entries.append({(name.endsWith(QLatin1Char('/')) ? name : name + QLatin1Char('/')).toUtf8(), {}, 040755});
    return *this;
}

ZipFixture &ZipFixture::symbolicLink(const QString &name, const QString &target)
{
    // A link is stored as an entry whose content is the target path; the type bits 0120000 in the
    // mode tell it from a file.
    m_entries.append({name.toUtf8(), target.toUtf8(), 0120777});
    return *this;
}

ZipFixture &ZipFixture::manifest(const QByteArray &json)
{
    return file(BackupManifest::fileName, json);
}

void ZipFixture::writeTo(const QString &path) const
{
    LittleEndianWriter archive;
    LittleEndianWriter directory;
    for (const Entry &entry : m_entries) {
        // Taken before the local record is appended, because the directory must point at that
        // record's first byte; the first entry gets 0.
        const quint32 offset = quint32(archive.size());
        const quint32 crc = crc32Of(entry.content);
        const auto size = quint32(entry.content.size());
        archive.u32(0x04034b50);
        archive.u16(20);
        archive.u16(utf8NamesFlag);
        archive.u16(0); // stored
        archive.u16(dosTime);
        archive.u16(dosDate);
        archive.u32(crc);
        archive.u32(size);
        archive.u32(size);
        archive.u16(quint32(entry.name.size()));
        archive.u16(0);
        archive.bytes(entry.name);
        archive.bytes(entry.content);

        directory.u32(0x02014b50);
        directory.u16(3u << 8 | 30u); // made on Unix
        directory.u16(20);
        directory.u16(utf8NamesFlag);
        directory.u16(0);
        directory.u16(dosTime);
        directory.u16(dosDate);
        directory.u32(crc);
        directory.u32(size);
        directory.u32(size);
        directory.u16(quint32(entry.name.size()));
        directory.u16(0);
        directory.u16(0);
        directory.u16(0);
        directory.u16(0);
        // The Unix mode sits in the upper 16 bits: 0100644 is 0x81A4 and is stored as 0x81A40000.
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

namespace BackupFixtures {

QByteArray manifestJson(const QMap<QString, QVariant> &changes)
{
    const BackupManifest manifest = BackupManifest::make(
        BackupArchiveKind::automatic, QDateTime(QDate(2024, 3, 5), QTime(9, 30), Qt::UTC), QStringLiteral("/tmp/x"),
        false);
    QJsonObject object = QJsonDocument::fromJson(manifest.toJson()).object();
    for (auto it = changes.cbegin(); it != changes.cend(); ++it) {
        if (it.value().isNull())
            object.remove(it.key());
        else
            object.insert(it.key(), QJsonValue::fromVariant(it.value()));
    }
    return QJsonDocument(object).toJson();
}

QByteArray memoText(const QString &body)
{
    return QStringLiteral("---\nschema_version: 2\nmemo_id: memo_0123456789abcdef0123456789abcdef\n"
                          "time: \"09:30\"\n---\n\n%1\n")
        .arg(body)
        .toUtf8();
}

QMap<QString, QByteArray> tree(const QString &root)
{
    QMap<QString, QByteArray> entries;
    const QDir base(root);
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo info(path);
        // Links are tested first because isDir follows them: a link to a folder would otherwise be
        // listed as "<dir>".
        if (info.isSymLink()) {
            entries.insert(base.relativeFilePath(path), "<link>" + info.symLinkTarget().toUtf8());
        } else if (info.isDir()) {
            entries.insert(base.relativeFilePath(path), "<dir>");
        } else {
            QFile file(path);
            file.open(QIODevice::ReadOnly);
            entries.insert(base.relativeFilePath(path), file.readAll());
        }
    }
    return entries;
}

QStringList workFoldersBeside(const QString &root)
{
    // cleanPath drops a trailing slash; without it the folder part of "/a/b/" would be /a/b itself
    // and not /a.
    const QDir parent = QFileInfo(QDir::cleanPath(root)).dir();
    return parent.entryList({QStringLiteral(".zavelo-*")}, QDir::AllEntries | QDir::Hidden | QDir::System);
}

void writeScript(const QString &path, const QByteArray &body)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write("#!/bin/sh\n" + body) < 0)
        throw std::runtime_error("cannot write the script");
    // Closing flushes the script to the file, and Linux refuses to execute a file that is still
    // open for writing.
    file.close();
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

} // namespace BackupFixtures
