#pragma once

#include "support/ZipFixture.h"

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <ostream>

// What the backup tests share beside the archive writer.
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
