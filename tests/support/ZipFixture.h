#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

// Writes a ZIP archive by hand (Unix modes, stored or deflated entries), so tests can craft
// archives that zip would never make: absolute or ".." names, backslashes, symbolic links,
// entries whose header lies about their size.
class ZipFixture {
public:
    ZipFixture &file(const QString &name, const QByteArray &content, quint32 mode = 0100644);
    // A deflated entry; its headers declare `declaredSize` instead of the content's size
    // when one is given (with the content's true checksum, so an integrity test passes).
    ZipFixture &deflated(const QString &name, const QByteArray &content, std::optional<quint32> declaredSize = {});
    ZipFixture &folder(const QString &name);
    ZipFixture &symbolicLink(const QString &name, const QString &target);
    // "ZaveloBackupManifest.json" with the given JSON.
    ZipFixture &manifest(const QByteArray &json);

    void writeTo(const QString &path) const;

private:
    struct Entry {
        QByteArray name;
        // As stored: deflated for a deflated entry.
        QByteArray data;
        quint32 crc;
        quint32 size;
        quint16 method;
        quint32 mode;
    };
    QList<Entry> m_entries;
};
