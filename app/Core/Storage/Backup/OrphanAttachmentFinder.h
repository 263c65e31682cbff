#pragma once

#include "Core/Storage/DiskPaths.h"
#include "Core/Storage/RootFiles.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <optional>

// Finds attachment files in the day folders that no memo of that day lists and no unsent
// draft still holds. Everything in a day folder except the memo files ("*.md") and
// "day.yaml" counts as an attachment on disk; hidden entries never do, nor links (what they
// lead to may lie outside the root), pipes, sockets and devices. Only reads: every
// failure ends in fewer reports, and nothing is reported while any draft is unreadable.
// A caller that acts on a report re-checks it with isStillOrphan() inside the root's
// write queue, so the check and its write see the same disk.
class OrphanAttachmentFinder {
public:
    enum class Kind { audio, image, other };

    struct OrphanReport {
        QDate date;
        // The day folder's name as found on disk.
        QString dateKey;
        QString filename;
        Kind kind = Kind::other;
        QString filePath;
        // 0 when the size cannot be read.
        qint64 fileSize = 0;
        // The start of `date` when the time cannot be read.
        QDateTime modifiedDate;

        bool operator==(const OrphanReport &other) const = default;
    };

    explicit OrphanAttachmentFinder(DiskPaths paths);

    // "audio", "image", "other".
    static QString rawValue(Kind kind);
    static std::optional<Kind> kindFromRawValue(const QString &rawValue);
    // By the lower-cased extension: m4a mp3 wav aac caf aiff are audio, jpg jpeg png gif
    // heic webp tiff are images, everything else (no extension too) is other.
    static Kind kindFromFileExtension(const QString &extension);

    // The orphans of one kind, or of every kind, sorted by day folder name, then file name.
    // Throws CancellationError when a quit ends the scan between two days.
    QList<OrphanReport> scan(std::optional<Kind> kindFilter = std::nullopt) const;
    QList<OrphanReport> scanAudioOrphans() const;
    // Whether the file still exists and neither a draft nor a memo of its day uses it now.
    bool isStillOrphan(const OrphanReport &report) const;

private:
    QStringList dayDirectories() const;
    QStringList onDiskAttachments(const QString &dayDir) const;
    QSet<QString> referencedAttachments(const QString &dayDir, const QDate &date) const;

    DiskPaths m_paths;
    RootFiles m_files;
};
