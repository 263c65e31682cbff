/*
 * Lists the files of each day folder, takes away the names that the day's memos and the pending
 * drafts hold, and reports the rest. scan() reads the drafts once, then goes day by day, and reads
 * a day's memos only when candidates remain after the kind filter. isStillOrphan() runs the same
 * tests for a single report against the disk as it is at that moment. Both use the same helpers
 * for listing and for references, so they agree on what counts as an attachment. Matching is by
 * file name, not by path.
 */
#include "Core/Storage/Backup/OrphanAttachmentFinder.h"

#include "Core/Extensions/DateKit.h"
#include "Core/Extensions/PathKit.h"
#include "Core/Extensions/TextKit.h"
#include "Core/Storage/Backup/CancellationError.h"
#include "Core/Storage/Drafts/DraftStore.h"
#include "Core/Storage/MemoStore.h"

#include <QFileInfo>
#include <algorithm>
#include <limits>

namespace {

const QString memoExtension = QStringLiteral("md");

// Text order of names: code points of their canonically composed forms.
bool precedes(const QString &a, const QString &b)
{
    // Comparing code points rather than UTF-16 units keeps characters beyond U+FFFF last: U+1F600
    // is stored as a pair starting with D83D, which would otherwise sort before U+FF01. Composing
    // first makes é equal whether it is one code point or an e plus an accent.
    const QList<uint> left = TextKit::nfc(a).toUcs4();
    const QList<uint> right = TextKit::nfc(b).toUcs4();
    return std::lexicographical_compare(left.begin(), left.end(), right.begin(), right.end());
}

// The names of a folder's entries that are not hidden and are files or folders of their
// own, in the file system's order; empty when the folder cannot be listed. A link is left
// out: what it leads to may lie outside the root, and adopting it would make a memo of a
// file that is not the journal's. So are pipes, sockets and devices: no attachment.
QStringList ownEntries(const RootFiles &files, const QString &dir, bool foldersOnly)
{
    QList<FileKit::FolderEntry> entries;
    try {
        entries = files.folderEntries(dir);
    } catch (const std::exception &) {
        return {};
    }
    QStringList names;
    for (const FileKit::FolderEntry &entry : std::as_const(entries)) {
        // With foldersOnly false a folder passes too, so a folder inside a day counts as an
        // attachment candidate.
        if (entry.kind == FileKit::EntryKind::folder || (!foldersOnly && entry.kind == FileKit::EntryKind::file))
            names.append(entry.name);
    }
    return names;
}

} // namespace

// m_files is built from the member m_paths, as the parameter has been moved from by then; this
// relies on m_paths being declared first in the class.
OrphanAttachmentFinder::OrphanAttachmentFinder(DiskPaths paths) : m_paths(std::move(paths)), m_files(m_paths.rootPath()) {}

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
    // Searching through rawValue() keeps the two directions in step; a spelling that differs even
    // in case, such as "Audio", gives nullopt.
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
        // A quit ends the scan between two days.
        CancellationError::throwIfRequested();
        const QString dateKey = PathKit::lastPathComponent(dayDir);
        // dayDirectories() kept only names that parse; parsing again here obtains the date itself.
        const std::optional<QDate> date = DateKit::parseDay(dateKey);
        if (!date)
            continue;
        QStringList candidates = onDiskAttachments(dayDir);
        // Filtering before the memos are read lets a day without files of the wanted kind skip
        // that reading.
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
            // Drafts are matched by name alone, so a draft holding a.png shields that name in each
            // day folder, while a memo counts only for its own day.
            if (referenced.contains(filename) || pending->contains(filename))
                continue;
            // The file may have gone since the listing; it is then still reported, with size 0 and
            // the start of the day as its time.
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
    const QString dayDir = m_paths.dayDir(report.date);
    // Listing the folder again, rather than testing the path, applies the same exclusions as the
    // scan: a link now standing at that name makes this false.
    if (!onDiskAttachments(dayDir).contains(dayDir + QLatin1Char('/') + report.filename))
        return false;
    const std::optional<QSet<QString>> pending = DraftStore(m_paths).pendingAttachmentReferences();
    if (!pending || pending->contains(report.filename))
        return false;
    return !referencedAttachments(m_paths.dayDir(report.date), report.date).contains(report.filename);
}

QStringList OrphanAttachmentFinder::dayDirectories() const
{
    QStringList names = ownEntries(m_files, m_paths.rootPath(), true);
    names.removeIf([](const QString &name) { return !DateKit::parseDay(name); });
    std::sort(names.begin(), names.end(), precedes);
    QStringList paths;
    for (const QString &name : names)
        paths.append(m_paths.rootPath() + QLatin1Char('/') + name);
    return paths;
}

QStringList OrphanAttachmentFinder::onDiskAttachments(const QString &dayDir) const
{
    QStringList paths;
    for (const QString &name : ownEntries(m_files, dayDir, false)) {
        // All .md files are skipped here, even those whose names give no memo number, so such a
        // file is never reported.
        if (PathKit::pathExtension(name) == memoExtension || name == QLatin1String("day.yaml"))
            continue;
        paths.append(dayDir + QLatin1Char('/') + name);
    }
    return paths;
}

QSet<QString> OrphanAttachmentFinder::referencedAttachments(const QString &dayDir, const QDate &date) const
{
    const MemoStore memos(m_paths);
    QSet<QString> referenced;
    QStringList names;
    try {
        names = m_files.entryNames(dayDir);
    } catch (const std::exception &) {
        return referenced;
    }
    for (const QString &name : std::as_const(names)) {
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
