#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>
#include <optional>

// How an attachment is named and marked wherever it is shown: its symbol and colour by
// extension, the audio test, display and download names, its size and a link's symbol.
// Pure; callable from any thread.
namespace AttachmentNamingKit {

// The host of the official-account article site, whose links get the newspaper symbol.
inline constexpr char16_t articleHost[] = u"mp.weixin.qq.com";

// The lower-case extensions that make a stored name an audio file.
const QStringList &audioExtensions();

// A file's size in bytes for display, in SI units; nothing for no bytes (an empty file, or
// one whose size is unknown).
std::optional<QString> fileSizeLabel(qint64 bytes);

// The symbol of an extension, compared exactly (callers pass it lower-cased).
QString fileIcon(const QString &extension);

// "#RRGGBB" of an extension, compared lower-cased.
QString typeColorHex(const QString &extension);

bool isAudioFile(const QString &storedName);

// The original name without its last extension, else "<EXT> 文件" from the stored name.
QString displayName(const QString &storedName, const std::optional<QString> &originalName = std::nullopt);

// The title of an attachment in audio rows and the base of its download names.
QString audioDisplayName(const QString &storedName, const std::optional<QString> &description, bool hasTranscript,
                         const std::optional<QString> &originalName);

// The file name offered when a copy is saved: the title with colons and slashes made "-",
// and the stored extension.
QString suggestedDownloadName(const QString &storedName, const QString &title);

QString linkIcon(const QUrl &url);

} // namespace AttachmentNamingKit
