/*
 * Builds inputs for the backup tests and reads back what they leave on disk. It makes manifests
 * and memos as bytes, writes shell scripts, and turns a folder into a map that can be compared
 * before and after an operation.
 */
#include "BackupFixtures.h"

#include "Core/Storage/Backup/BackupManifest.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <stdexcept>

namespace BackupFixtures {

QByteArray manifestJson(const QMap<QString, QVariant> &changes)
{
    const BackupManifest manifest = BackupManifest::make(
        BackupArchiveKind::automatic, QDateTime(QDate(2024, 3, 5), QTime(9, 30), Qt::UTC), QStringLiteral("/tmp/x"),
        false);
    QJsonObject object = QJsonDocument::fromJson(manifest.toJson()).object();
    for (auto it = changes.cbegin(); it != changes.cend(); ++it) {
        // A null value removes the key, which allows a manifest with a missing field; other values
        // replace or add one.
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
    // Without Hidden, entries starting with a dot, such as .trash, would be missing from the map.
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo info(path);
        // Links are tested first because isDir() follows them: a link to a folder would otherwise
        // be recorded as a folder.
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
    // Cleaning drops a trailing slash; with it, dir() would give the root itself and not its
    // parent.
    const QDir parent = QFileInfo(QDir::cleanPath(root)).dir();
    return parent.entryList({QStringLiteral(".zavelo-*")}, QDir::AllEntries | QDir::Hidden | QDir::System);
}

void writeScript(const QString &path, const QByteArray &body)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write("#!/bin/sh\n" + body) < 0)
        throw std::runtime_error("cannot write the script");
    // Closed before anyone runs it, since Linux refuses to execute a file that is still open for
    // writing.
    file.close();
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

} // namespace BackupFixtures
