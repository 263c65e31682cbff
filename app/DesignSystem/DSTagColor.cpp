/*
 * Resolves a tag to a colour by trying the configured colours for the whole tag, then for its
 * root, then a hashed pick from a fixed palette. Both the lookup and the hash normalise the tag to
 * NFC, so different Unicode spellings of one tag agree.
 */
#include "DesignSystem/DSTagColor.h"

#include "Core/Extensions/ColorCode.h"
#include "Core/Extensions/TextKit.h"
#include "DesignSystem/DSColors.h"

#include <QByteArray>

namespace DS {
namespace {

QColor configuredColor(const QString &code)
{
    return ColorCode::fromHexLenient(code).value_or(Colors::accent());
}

} // namespace

const QList<QColor> &tagFallbackPalette()
{
    static const QList<QColor> colors = [] {
        QList<QColor> list;
        for (const char *code : {"#C15F2E", "#4F8A67", "#7D6CC7", "#2F7CA8", "#A45F7A", "#8A6A30"})
            list.append(ColorCode::fromHexLenient(QString::fromLatin1(code)).value_or(QColor()));
        return list;
    }();
    return colors;
}

qsizetype tagFallbackIndex(const QString &tag)
{
    // Unsigned arithmetic throughout: the hash wraps by definition and is never negated.
    quint64 hash = 14695981039346656037ULL;
    for (const char byte : TextKit::nfc(tag).toUtf8()) {
        // The cast keeps a byte above 127 from being sign-extended into the upper bits where char
        // is signed.
        hash ^= quint8(byte);
        hash *= 1099511628211ULL;
    }
    return qsizetype(hash % quint64(tagFallbackPalette().size()));
}

QColor tagColor(const QString &tag, const QMap<QString, QString> &tagColors)
{
    // The tag configuration keeps its keys in NFC.
    const QString key = TextKit::nfc(tag);
    if (const auto own = tagColors.constFind(key); own != tagColors.constEnd())
        return configuredColor(*own);
    // "work/urgent" gives "work"; a tag without a slash gives itself and simply misses again.
    const QString root = key.section(QLatin1Char('/'), 0, 0);
    if (const auto inherited = tagColors.constFind(root); inherited != tagColors.constEnd())
        return configuredColor(*inherited);
    // The whole tag is hashed, not its root, so "work/a" and "work/b" may get different colours.
    const QColor fallback = tagFallbackPalette().at(tagFallbackIndex(tag));
    return fallback.isValid() ? fallback : Colors::accent();
}

} // namespace DS
