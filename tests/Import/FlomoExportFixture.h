#pragma once

#include "support/TempRoot.h"

#include <QByteArray>
#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>
#include <optional>
#include <zlib.h>

// Builders for flomo exports: pages of memos, picture bytes, and ZIP archives written
// byte by byte so that tests can make the archives real tools write and the damaged ones
// they never would.
namespace FlomoExportFixture {

// One memo block of an export page.
inline QString memoHtml(const QString &time, const QString &content, const QStringList &media = {})
{
    QString html = QStringLiteral("<div class=\"memo\"><div class=\"time\">%1</div><div class=\"content\">%2</div>")
                       .arg(time, content);
    for (const QString &source : media)
        html += QStringLiteral("<div class=\"files\"><img src=\"%1\" /></div>").arg(source);
    return html + QStringLiteral("</div>\n");
}

inline QString page(const QStringList &memos)
{
    return QStringLiteral("<html><body><div class=\"memos\">\n") + memos.join(QString())
        + QStringLiteral("</div></body></html>");
}

// Bytes that FileTypeDetector reads as PNG, distinct per seed.
inline QByteArray pngBytes(char seed)
{
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + QByteArray(32, seed);
}

inline QByteArray rawDeflate(const QByteArray &data)
{
    z_stream stream{};
    deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    QByteArray out(int(deflateBound(&stream, uLong(data.size()))), '\0');
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data.constData()));
    stream.avail_in = uInt(data.size());
    stream.next_out = reinterpret_cast<Bytef *>(out.data());
    stream.avail_out = uInt(out.size());
    deflate(&stream, Z_FINISH);
    out.truncate(qsizetype(stream.total_out));
    deflateEnd(&stream);
    return out;
}

inline quint32 crcOf(const QByteArray &data)
{
    return quint32(crc32(0L, reinterpret_cast<const Bytef *>(data.constData()), uInt(data.size())));
}

struct ZipEntryLayout {
    QString name{};
    QByteArray content{};
    bool deflated = true;
    // Sizes and CRC after the data (flag bit 3), zero in the local header.
    bool streamed = false;
    // Changes the stored data or the recorded facts, to make damaged entries.
    std::optional<quint32> recordedCrc{};
    std::optional<quint32> recordedSize{};
    qsizetype cutData = 0; // bytes dropped from the end of the data
    // The name's stored bytes when they are not the name in UTF-8 (a local code page).
    QByteArray storedName{};
    quint16 extraFlags = 0; // bit 0: encrypted
    std::optional<quint16> recordedMethod{};
};

class ZipBuilder {
public:
    ZipBuilder &entry(ZipEntryLayout layout)
    {
        m_entries.append(std::move(layout));
        return *this;
    }
    ZipBuilder &prefix(const QByteArray &bytes)
    {
        m_prefix = bytes;
        return *this;
    }
    ZipBuilder &withoutCentralDirectory()
    {
        m_central = false;
        return *this;
    }

    QByteArray bytes() const
    {
        QByteArray out = m_prefix;
        QByteArray central;
        for (const ZipEntryLayout &layout : m_entries) {
            QByteArray data = layout.deflated ? rawDeflate(layout.content) : layout.content;
            data.chop(layout.cutData);
            const quint32 crc = layout.recordedCrc.value_or(crcOf(layout.content));
            const quint32 size = layout.recordedSize.value_or(quint32(layout.content.size()));
            const QByteArray name = layout.storedName.isEmpty() ? layout.name.toUtf8() : layout.storedName;
            const quint32 offset = quint32(out.size() - m_prefix.size());
            const quint16 flags = (layout.streamed ? 0x0008 : 0) | layout.extraFlags;
            const quint16 method = layout.recordedMethod.value_or(layout.deflated ? 8 : 0);
            u32(out, 0x04034B50);
            u16(out, 20);
            u16(out, flags);
            u16(out, method);
            u32(out, 0);
            u32(out, layout.streamed ? 0 : crc);
            u32(out, layout.streamed ? 0 : quint32(data.size()));
            u32(out, layout.streamed ? 0 : size);
            u16(out, quint16(name.size()));
            u16(out, 0);
            out += name;
            out += data;
            if (layout.streamed) {
                u32(out, 0x08074B50);
                u32(out, crc);
                u32(out, quint32(data.size()));
                u32(out, size);
            }
            u32(central, 0x02014B50);
            u16(central, 20);
            u16(central, 20);
            u16(central, flags);
            u16(central, method);
            u32(central, 0);
            u32(central, crc);
            u32(central, quint32(data.size()));
            u32(central, size);
            u16(central, quint16(name.size()));
            u16(central, 0);
            u16(central, 0);
            u16(central, 0);
            u16(central, 0);
            u32(central, 0);
            u32(central, offset);
            central += name;
        }
        if (m_central) {
            const quint32 centralOffset = quint32(out.size() - m_prefix.size());
            out += central;
            u32(out, 0x06054B50);
            u16(out, 0);
            u16(out, 0);
            u16(out, quint16(m_entries.size()));
            u16(out, quint16(m_entries.size()));
            u32(out, quint32(central.size()));
            u32(out, centralOffset);
            u16(out, 0);
        }
        return out;
    }

    QString writeTo(const TempRoot &folder, const QString &name) const
    {
        folder.write(name, bytes());
        return folder.filePath(name);
    }

private:
    static void u16(QByteArray &out, quint16 value)
    {
        out.append(char(value & 0xFF));
        out.append(char(value >> 8));
    }
    static void u32(QByteArray &out, quint32 value)
    {
        u16(out, quint16(value & 0xFFFF));
        u16(out, quint16(value >> 16));
    }

    QByteArray m_prefix;
    QList<ZipEntryLayout> m_entries;
    bool m_central = true;
};

// Runs Debian's zip in `folder` streaming to a pipe ("zip -q - names… | cat > archive"),
// which writes sizes and CRC after each entry's data.
inline QString streamedZip(const TempRoot &folder, const QString &archive, const QStringList &names)
{
    QProcess zip;
    QProcess cat;
    zip.setWorkingDirectory(folder.path());
    zip.setStandardOutputProcess(&cat);
    cat.setStandardOutputFile(folder.filePath(archive));
    cat.start(QStringLiteral("cat"), {});
    zip.start(QStringLiteral("zip"), QStringList{QStringLiteral("-q"), QStringLiteral("-")} + names);
    EXPECT_TRUE(zip.waitForFinished(30000));
    EXPECT_TRUE(cat.waitForFinished(30000));
    EXPECT_EQ(zip.exitCode(), 0);
    return folder.filePath(archive);
}

} // namespace FlomoExportFixture
