/*
 * Turns a stored attachment name into the values a tile shows: its kind, file path, symbol and
 * display name. The kind comes from the name's extension alone; the file is not opened here.
 */
#include "Editor/DayFeed/PendingAttachmentEntry.h"

#include "Core/AttachmentNamingKit.h"
#include "Core/Extensions/PathKit.h"
#include "Core/Storage/AttachmentManager.h"

#include <QStringList>

PendingAttachmentEntry::Kind PendingAttachmentEntry::kindOf(const QString &storedName)
{
    static const QStringList images{"jpg", "jpeg", "png", "gif", "heic", "webp"};
    static const QStringList audio{"mp3", "wav", "m4a", "aac"};
    // Lower-casing makes the match ignore case: an extension of JPG is looked up as jpg and counts
    // as an image.
    const QString extension = PathKit::pathExtension(storedName).toLower();
    if (images.contains(extension))
        return Kind::image;
    if (audio.contains(extension))
        return Kind::audio;
    return Kind::other;
}

PendingAttachmentEntry PendingAttachmentEntry::make(const QString &storedName, const QDate &day,
                                                    const std::optional<QString> &originalName,
                                                    const AttachmentManager &attachments)
{
    PendingAttachmentEntry entry;
    entry.storedName = storedName;
    entry.kind = kindOf(storedName);
    entry.filePath = attachments.filePath(storedName, day);
    const QString extension = PathKit::pathExtension(storedName).toLower();
    // Reads the kind set above, so that must come first; audio shares one symbol, while the rest
    // go by extension.
    entry.symbol = entry.kind == Kind::audio ? QStringLiteral("waveform") : AttachmentNamingKit::fileIcon(extension);
    entry.displayName = AttachmentNamingKit::displayName(storedName, originalName);
    return entry;
}
