/*
 * Maps the src text of a page's media to the files it stands for. There are two ways: normalized()
 * gives a decoded relative path, from which the kind and the stored extension follow, while
 * archive entries are compared with the reference as written, less its leading slashes.
 */
#include "Import/FlomoMediaRef.h"

#include "Core/Extensions/PathKit.h"
#include "Core/Storage/FileTypeDetector.h"

#include <cctype>

namespace FlomoMediaRef {

namespace {
// The text with its percent-escapes decoded; nothing unless every "%" is followed by two
// hexadecimal digits and the decoded bytes are valid UTF-8.
std::optional<QString> flomoPercentDecoded(const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    QByteArray bytes;
    for (qsizetype i = 0; i < utf8.size(); ++i) {
        if (utf8[i] != '%') {
            bytes.append(utf8[i]);
            continue;
        }
        // A "%" needs two hexadecimal digits after it: "a%20b" gives "a b", while "100%.png" gives
        // nothing.
        if (i + 2 >= utf8.size() || !std::isxdigit(uchar(utf8[i + 1])) || !std::isxdigit(uchar(utf8[i + 2])))
            return std::nullopt;
        bytes.append(char(utf8.mid(i + 1, 2).toInt(nullptr, 16)));
        i += 2;
    }
    const QString decoded = QString::fromUtf8(bytes);
    // fromUtf8() puts U+FFFD in place of invalid bytes, so encoding back differs: "%FF" returns as
    // EF BF BD.
    if (decoded.toUtf8() != bytes)
        return std::nullopt;
    return decoded;
}
} // namespace

QString normalized(const QString &reference)
{
    // Cut before decoding, so a "%3F" in the name stays part of it as "?".
    QString path = reference.section(QLatin1Char('?'), 0, 0);
    if (const std::optional<QString> decoded = flomoPercentDecoded(path))
        path = *decoded;
    while (path.startsWith(QLatin1Char('/')))
        path.remove(0, 1);
    return path;
}

Kind kind(const QString &reference)
{
    // "undefined" counts as an image here, though storedExtension() goes by the bytes for it.
    static const QStringList images{"jpg", "jpeg", "png", "gif", "heic", "webp", "undefined"};
    static const QStringList audio{"mp3", "wav", "m4a", "aac", "ogg"};
    const QString extension = PathKit::pathExtension(normalized(reference)).toLower();
    if (images.contains(extension))
        return Kind::image;
    if (audio.contains(extension))
        return Kind::audio;
    return Kind::other;
}

std::optional<QString> storedExtension(const QString &reference, const QByteArray &bytes)
{
    const QString extension = PathKit::pathExtension(normalized(reference)).toLower();
    if (extension.isEmpty() || extension == QLatin1String("undefined"))
        return FileTypeDetector::magicExtension(bytes);
    return extension;
}

bool namesEntry(const QString &reference, const QString &entryName)
{
    // A reference from the export's root ("/file/a.png") names the same file as one
    // without the slashes; the archive keeps it inside the export's folder.
    qsizetype slashes = 0;
    while (slashes < reference.size() && reference.at(slashes) == QLatin1Char('/'))
        ++slashes;
    const QStringView path = QStringView(reference).sliced(slashes);
    if (path.isEmpty())
        return false;
    // For "export/file/a.png" and "file/a.png" the index is 17 - 10 - 1 = 6, a "/". Equality is
    // tested first, so the index is never -1.
    return entryName == path
        || (entryName.endsWith(path) && entryName.at(entryName.size() - path.size() - 1) == QLatin1Char('/'));
}

std::optional<QString> claimant(const QStringList &references, const QString &entryName)
{
    std::optional<QString> longest;
    for (const QString &reference : references) {
        // Strictly longer, so the first of equals stays; the length includes leading slashes.
        if (namesEntry(reference, entryName) && (!longest || reference.size() > longest->size()))
            longest = reference;
    }
    return longest;
}

} // namespace FlomoMediaRef
