#include "Core/Storage/Backup/OrphanAttachmentFinder.h"

#include "Core/Extensions/DateKit.h"
#include "Core/Extensions/PathKit.h"
#include "Core/Extensions/TextKit.h"
#include "Core/Storage/Drafts/DraftStore.h"
#include "Core/Storage/MemoStore.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <limits>

namespace {

const QString memoExtension = QStringLiteral("md");

// Text order of names: code points of their canonically composed forms.
bool precedes(const QString &a, const QString &b)
{
    const QList<uint> left = TextKit::nfc(a).toUcs4();
    const QList<uint> right = TextKit::nfc(b).toUcs4();
    return std::lexicographical_compare(left.begin(), left.end(), right.begin(), right.end());
}

// Entries of a folder that are not hidden, in the file system's order; empty when the
// folder cannot be listed.
QStringList visibleEntries(const QString &dir, QDir::Filters filters)
{
    return QDir(dir).entryList(filters | QDir::NoDotAndDotDot, QDir::Unsorted);
}

} // namespace

OrphanAttachmentFinder::OrphanAttachmentFinder(DiskPaths paths) : m_paths(std::move(paths)) {}

QString OrphanAttachmentFinder::rawValue(Kind kind)
{
    switch (kind) {
    case Kind::audio: return QStringLiteral("audio");
    case Kind::image: return QStringLiteral("image");
    case Kind::other: break;
    }
    return QStringLiteral("other");
}

std::optional<OrphanAttachmentFinder::Kind> OrphanAttachmentFinder::kindFromRawValue(const QString &rawValue)
{
    for (const Kind kind : {Kind::audio, Kind::image, Kind::other}) {
        if (OrphanAttachmentFinder::rawValue(kind) == rawValue)
            return kind;
    }
    return std::nullopt;
}

OrphanAttachmentFinder::Kind OrphanAttachmentFinder::kindFromFileExtension(const QString &extension)
{
    static const QSet<QString> audio = {"m4a", "mp3", "wav", "aac", "caf", "aiff"};
    static const QSet<QString> image = {"jpg", "jpeg", "png", "gif", "heic", "webp", "tiff"};
    const QString lowered = extension.toLower();
    if (audio.contains(lowered))
        return Kind::audio;
    if (image.contains(lowered))
        return Kind::image;
    return Kind::other;
}

QList<OrphanAttachmentFinder::OrphanReport> OrphanAttachmentFinder::scanAudioOrphans() const
{
    return scan(Kind::audio);
}

QList<OrphanAttachmentFinder::OrphanReport> OrphanAttachmentFinder::scan(std::optional<Kind> kindFilter) const
{
    // An unreadable draft may hold any file: then nothing is an orphan.
    const std::optional<QSet<QString>> pending = DraftStore(m_paths).pendingAttachmentReferences();
    if (!pending)
        return {};

    QList<OrphanReport> reports;
    for (const QString &dayDir : dayDirectories()) {
        const QString dateKey = PathKit::lastPathComponent(dayDir);
        const std::optional<QDate> date = DateKit::parseDay(dateKey);
        if (!date)
            continue;
        QStringList candidates = onDiskAttachments(dayDir);
        if (kindFilter) {
            candidates.removeIf([&](const QString &path) {
                return kindFromFileExtension(PathKit::pathExtension(path)) != *kindFilter;
            });
        }
        if (candidates.isEmpty())
            continue;

        const QSet<QString> referenced = referencedAttachments(dayDir, *date);
        for (const QString &path : candidates) {
            const QString filename = PathKit::lastPathComponent(path);
            if (referenced.contains(filename) || pending->contains(filename))
                continue;
            const QFileInfo info(path);
            const QDateTime modified = info.exists() ? info.lastModified() : QDateTime();
            reports.append({*date, dateKey, filename, kindFromFileExtension(PathKit::pathExtension(filename)), path,
                            info.exists() ? info.size() : 0,
                            modified.isValid() ? modified : date->startOfDay()});
        }
    }
    std::sort(reports.begin(), reports.end(), [](const OrphanReport &a, const OrphanReport &b) {
        if (a.dateKey != b.dateKey)
            return precedes(a.dateKey, b.dateKey);
        return precedes(a.filename, b.filename);
    });
    return reports;
}

bool OrphanAttachmentFinder::isStillOrphan(const OrphanReport &report) const
{
    const QFileInfo file(report.filePath);
    if (!file.exists() && !file.isSymLink())
        return false;
    const std::optional<QSet<QString>> pending = DraftStore(m_paths).pendingAttachmentReferences();
    if (!pending || pending->contains(report.filename))
        return false;
    return !referencedAttachments(m_paths.dayDir(report.date), report.date).contains(report.filename);
}

QStringList OrphanAttachmentFinder::dayDirectories() const
{
    QStringList names = visibleEntries(m_paths.rootPath(), QDir::Dirs | QDir::NoSymLinks);
    names.removeIf([](const QString &name) { return !DateKit::parseDay(name); });
    std::sort(names.begin(), names.end(), precedes);
    const QDir root(m_paths.rootPath());
    QStringList paths;
    for (const QString &name : names)
        paths.append(root.filePath(name));
    return paths;
}

QStringList OrphanAttachmentFinder::onDiskAttachments(const QString &dayDir) const
{
    const QDir day(dayDir);
    QStringList paths;
    for (const QString &name : visibleEntries(dayDir, QDir::AllEntries | QDir::System)) {
        if (PathKit::pathExtension(name) == memoExtension || name == QLatin1String("day.yaml"))
            continue;
        paths.append(day.filePath(name));
    }
    return paths;
}

QSet<QString> OrphanAttachmentFinder::referencedAttachments(const QString &dayDir, const QDate &date) const
{
    const MemoStore memos(m_paths);
    QSet<QString> referenced;
    for (const QString &name : visibleEntries(dayDir, QDir::AllEntries | QDir::System)) {
        const std::optional<int> number = DiskPaths::memoNumber(name);
        if (!number)
            continue;
        try {
            if (const std::optional<Memo> memo = memos.read(date, *number)) {
                for (const QString &attachment : memo->attachments())
                    referenced.insert(attachment);
            }
        } catch (const std::exception &) {
            // An unreadable memo references nothing; the rest of the day still counts.
        }
    }
    return referenced;
}
