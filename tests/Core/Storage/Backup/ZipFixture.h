#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QVariant>
#include <ostream>

// Writes a ZIP archive by hand (stored entries, Unix modes), so tests can craft archives
// that zip would never make: absolute or ".." names, backslashes, symbolic links.
class ZipFixture {
public:
    ZipFixture &file(const QString &name, const QByteArray &content, quint32 mode = 0100644);
    ZipFixture &folder(const QString &name);
    ZipFixture &symbolicLink(const QString &name, const QString &target);
    // "ZaveloBackupManifest.json" with the given JSON.
    ZipFixture &manifest(const QByteArray &json);

    void writeTo(const QString &path) const;

private:
    struct Entry {
        QByteArray name;
        QByteArray content;
        quint32 mode;
    };
    QList<Entry> m_entries;
};

namespace BackupFixtures {
// The manifest this application writes, with the given keys replaced (a null value
// removes the key).
QByteArray manifestJson(const QMap<QString, QVariant> &changes = {});
// A memo file that the codec reads.
QByteArray memoText(const QString &body);
// Every entry below `root` (hidden ones too): files map to their bytes, folders to "<dir>".
QMap<QString, QByteArray> tree(const QString &root);
// Names beside `root` (in its parent folder) that a backup or restore leaves: work,
// staging and rescue folders.
QStringList workFoldersBeside(const QString &root);
// Writes an executable shell script.
void writeScript(const QString &path, const QByteArray &body);
} // namespace BackupFixtures

// Readable QString values in test failure messages.
inline void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}
