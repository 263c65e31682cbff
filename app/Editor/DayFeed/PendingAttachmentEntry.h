#pragma once

#include <QDate>
#include <QString>
#include <optional>

class AttachmentManager;

// What one tile of the composer's attachments bar shows for a pending stored name.
struct PendingAttachmentEntry {
    enum class Kind { image, audio, other };

    QString storedName;
    Kind kind = Kind::other;
    QString filePath;    // the file in the day folder that holds it
    QString symbol;      // audio and other files
    QString displayName; // audio and other files

    // `day` is the day the file was stored under.
    static PendingAttachmentEntry make(const QString &storedName, const QDate &day,
                                       const std::optional<QString> &originalName,
                                       const AttachmentManager &attachments);
    // By the lower-cased extension: jpg jpeg png gif heic webp, mp3 wav m4a aac, the rest.
    static Kind kindOf(const QString &storedName);

    bool operator==(const PendingAttachmentEntry &) const = default;
};
