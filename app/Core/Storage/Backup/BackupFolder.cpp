#include "Core/Storage/Backup/BackupFolder.h"

#include "Core/Extensions/DateFormatters.h"
#include "Core/Extensions/PathKit.h"
#include "Core/Extensions/TextKit.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>

namespace {

const QString zipExtension = QStringLiteral("zip");

bool sortsBeforeInListing(const QString &a, const QString &b)
{
    const QList<uint> left = a.toUcs4();
    const QList<uint> right = b.toUcs4();
    return std::lexicographical_compare(right.begin(), right.end(), left.begin(), left.end());
}

} // namespace

BackupFolder::BackupFolder(QString path) : m_path(std::move(path)) {}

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
    const QDir folder(m_path);
    if (!folder.exists() || !QFileInfo(m_path).isReadable())
        return std::nullopt;
    // Without QDir::Hidden, names beginning with "." (a backup's partial file) stay out.
    QStringList names = folder.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);
    names.erase(std::remove_if(names.begin(), names.end(),
                               [](const QString &name) {
                                   return name.startsWith(QLatin1Char('.'))
                                       || PathKit::pathExtension(name) != zipExtension;
                               }),
                names.end());
    std::sort(names.begin(), names.end(), sortsBeforeInListing);
    return names;
}

QList<BackupFile> BackupFolder::list() const
{
    QList<BackupFile> files;
    const QDir folder(m_path);
    for (const QString &name : archiveNames().value_or(QStringList())) {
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
    int kept = justMade.isEmpty() ? 0 : 1; // justMade
    const QDir folder(m_path);
    for (const QString &name : *names) {
        if (name == justMade || name == spared || !isSystemArchiveName(name))
            continue;
        if (kept < keep) {
            ++kept;
            continue;
        }
        QFile::remove(folder.filePath(name));
    }
}
