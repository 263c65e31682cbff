/*
 * Names, lists and prunes the archives of a backups folder. archiveNames() filters and sorts the
 * entries, and list(), lastBackupDate() and prune() build on it, so they agree on which archive
 * comes first. The order comes from names, not file times. prune() deletes only names
 * isSystemArchiveName() accepts, so that pattern and uniqueArchiveName() have to change together.
 */
#include "Core/Storage/Backup/BackupFolder.h"

#include "Core/Extensions/DateFormatters.h"
#include "Core/Extensions/PathKit.h"
#include "Core/Extensions/TextKit.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>

namespace {

const QString zipExtension = QStringLiteral("zip");

// The operands are swapped, which makes the order descending. Comparing UCS-4 matters beyond
// U+FFFF: as UTF-16, surrogates would sort below U+E000 to U+FFFF.
bool sortsBeforeInListing(const QString &a, const QString &b)
{
    const QList<uint> left = a.toUcs4();
    const QList<uint> right = b.toUcs4();
    return std::lexicographical_compare(right.begin(), right.end(), left.begin(), left.end());
}

} // namespace

BackupFolder::BackupFolder(QString path) : m_path(std::move(path)), m_files(QFileInfo(m_path).absolutePath()) {}

QString BackupFolder::defaultArchiveName(BackupArchiveKind kind, const QDateTime &date)
{
    return QStringLiteral("zavelo-%1-%2.zip")
        .arg(BackupArchiveKinds::fileNameSuffix(kind), DateFormatters::fileNameTimestamp().string(date));
}

QString BackupFolder::uniqueArchiveName(BackupArchiveKind kind, const QDateTime &date)
{
    QString name = defaultArchiveName(kind, date);
    return name.replace(QStringLiteral(".zip"), QLatin1Char('-') + TextKit::newUuidText() + QStringLiteral(".zip"));
}

bool BackupFolder::isSystemArchiveName(const QString &name)
{
    static const QRegularExpression pattern(
        QStringLiteral("^zavelo-auto-[0-9]{4}-[0-9]{2}-[0-9]{2}_[0-9]{6}-"
                       "[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\\.zip$"),
        QRegularExpression::UseUnicodePropertiesOption);
    return pattern.match(name).hasMatch();
}

std::optional<QStringList> BackupFolder::archiveNames() const
{
    QStringList names;
    try {
        // Hidden names (a backup's partial file) stay out, and so do pipes and devices.
        names = m_files.entryNames(m_path);
    } catch (const std::exception &) {
        // Kept apart from an empty list: prune() stops here, while list() and lastBackupDate()
        // treat both alike.
        return std::nullopt;
    }
    names.removeIf([](const QString &name) { return PathKit::pathExtension(name) != zipExtension; });
    std::sort(names.begin(), names.end(), sortsBeforeInListing);
    return names;
}

QList<BackupFile> BackupFolder::list() const
{
    QList<BackupFile> files;
    const QDir folder(m_path);
    for (const QString &name : archiveNames().value_or(QStringList())) {
        // An archive can vanish after the names were read; it is then skipped.
        const QFileInfo info(folder.filePath(name));
        if (!info.exists())
            continue;
        const QDateTime modified = info.lastModified();
        files.append({name, modified.isValid() ? modified : QDateTime::currentDateTime(), info.size()});
    }
    return files;
}

std::optional<QDateTime> BackupFolder::lastBackupDate() const
{
    const QStringList names = archiveNames().value_or(QStringList());
    if (names.isEmpty())
        return std::nullopt;
    const QDateTime modified = QFileInfo(QDir(m_path).filePath(names.first())).lastModified();
    if (!modified.isValid())
        return std::nullopt;
    return modified;
}

void BackupFolder::prune(int keep, const QString &justMade) const
{
    prune(keep, justMade, QString());
}

void BackupFolder::prune(int keep, const QString &justMade, const QString &spared) const
{
    const auto names = archiveNames();
    if (!names)
        return;
    // `justMade` takes one of the `keep` places up front, wherever it sorts. With keep = 3 and
    // five other system archives, the first two stay and three go; without `justMade`, three stay
    // and two go.
    int kept = justMade.isEmpty() ? 0 : 1; // justMade
    try {
        // A backups folder that is a link out of the root is refused here: what lies behind
        // it is not the journal's to delete.
        const OpenFolder folder = m_files.openFolderToChange(m_path, FileError::Kind::removeFailed);
        for (const QString &name : *names) {
            // These names pass without raising `kept`, so neither `spared` nor a foreign archive
            // uses up a place.
            if (name == justMade || name == spared || !isSystemArchiveName(name))
                continue;
            if (kept < keep) {
                ++kept;
                continue;
            }
            // Caught for each file, so one that cannot be removed does not stop the others from
            // going.
            try {
                folder.removeFile(name);
            } catch (const std::exception &) {
                // Left for the next prune.
            }
        }
    } catch (const std::exception &) {
    }
}
