/*
 * Names a file's extension from the caller's preference or, failing that, from the bytes it starts
 * with. The signatures are tried one after another and the first match wins, with a smaller set
 * for data under twelve bytes.
 */
#include "Core/Storage/FileTypeDetector.h"

namespace FileTypeDetector {

namespace {

bool hasBytesAt(const QByteArray &data, qsizetype offset, std::initializer_list<unsigned char> bytes)
{
    // Tested first so that data.at() stays in range: four bytes at offset 8 need a size of 12.
    if (data.size() < offset + qsizetype(bytes.size()))
        return false;
    qsizetype i = offset;
    for (const unsigned char byte : bytes) {
        // Plain char may be signed; without the cast a stored 0xFF would read as -1 and not equal
        // 255.
        if (static_cast<unsigned char>(data.at(i++)) != byte)
            return false;
    }
    return true;
}

} // namespace

std::optional<QString> magicExtension(const QByteArray &data)
{
    // Short data only carries the three most common image signatures; note GIF needs
    // three bytes here but four ("GIF8") once twelve bytes are there.
    if (data.size() < 12) {
        if (hasBytesAt(data, 0, {0xFF, 0xD8, 0xFF}))
            return QStringLiteral("jpg");
        if (hasBytesAt(data, 0, {0x89, 0x50, 0x4E, 0x47}))
            return QStringLiteral("png");
        if (hasBytesAt(data, 0, {0x47, 0x49, 0x46}))
            return QStringLiteral("gif");
        return std::nullopt;
    }
    if (hasBytesAt(data, 0, {0x47, 0x49, 0x46, 0x38}))
        return QStringLiteral("gif");
    if (hasBytesAt(data, 0, {0x52, 0x49, 0x46, 0x46}) && hasBytesAt(data, 8, {0x57, 0x45, 0x42, 0x50}))
        return QStringLiteral("webp");
    if (hasBytesAt(data, 0, {0x89, 0x50, 0x4E, 0x47}))
        return QStringLiteral("png");
    if (hasBytesAt(data, 0, {0xFF, 0xD8, 0xFF}))
        return QStringLiteral("jpg");
    if (hasBytesAt(data, 4, {0x66, 0x74, 0x79, 0x70}))
        return QStringLiteral("m4a");
    if (hasBytesAt(data, 0, {0x4F, 0x67, 0x67, 0x53}))
        return QStringLiteral("ogg");
    return std::nullopt;
}

std::optional<QString> extensionName(const QByteArray &data, const std::optional<QString> &preferredExt)
{
    if (preferredExt) {
        const QString lower = preferredExt->toLower();
        // Compared after lowering, so "Undefined" falls through to the bytes too, while "JPG"
        // comes back as "jpg".
        if (lower != QLatin1String("undefined"))
            return lower;
    }
    return magicExtension(data);
}

} // namespace FileTypeDetector
