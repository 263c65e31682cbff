#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

// A file's type, as a file-name extension, told from its first bytes: for received bytes
// whose name gives no usable extension.
namespace FileTypeDetector {

// How many leading bytes magicExtension() looks at: more tell nothing further.
inline constexpr qsizetype signatureLength = 12;

// "jpg", "png", "gif", "webp", "m4a" (any ftyp box: M4A, MP4, MOV, HEIC) or "ogg";
// nothing for other signatures.
std::optional<QString> magicExtension(const QByteArray &data);

// The preferred extension in lower case unless it reads "undefined" (in any case);
// otherwise the signature's answer.
std::optional<QString> extensionName(const QByteArray &data, const std::optional<QString> &preferredExt);

} // namespace FileTypeDetector
