/*
 * Builds a file name in a fixed order: both parts are cleaned, the extension's bytes are taken off
 * the limit, the base is cut to what is left, and the two are joined. Sizes are counted in UTF-8
 * bytes, not in QString units.
 */
#include "Export/ExportFileName.h"

#include "Core/Extensions/TextKit.h"

#include <algorithm>

namespace {

constexpr qsizetype maximumBytes = 255;

QString withoutControls(const QString &text)
{
    QString result = text;
    for (QChar &c : result)
        if (c == QLatin1Char('/') || c.category() == QChar::Other_Control)
            c = QLatin1Char('-');
    return result;
}

QString withoutLeadingDots(const QString &text)
{
    qsizetype start = 0;
    while (start < text.size() && text.at(start) == QLatin1Char('.'))
        ++start;
    return text.mid(start);
}

// The longest prefix of whole characters (grapheme clusters) within `budget` UTF-8 bytes.
QString prefixWithinBytes(const QString &text, qsizetype budget)
{
    if (text.toUtf8().size() <= budget)
        return text;
    const QList<qsizetype> boundaries = TextKit::graphemeBoundaries(text);
    qsizetype bytes = 0;
    qsizetype end = 0;
    // Two neighbouring boundaries enclose one character. Three Chinese characters of 3 bytes each
    // with a budget of 7 give the first two: 6 bytes fit, 9 would not.
    for (qsizetype index = 1; index < boundaries.size(); ++index) {
        const qsizetype clusterBytes =
            QStringView(text)
                .mid(boundaries.at(index - 1), boundaries.at(index) - boundaries.at(index - 1))
                .toUtf8()
                .size();
        if (bytes + clusterBytes > budget)
            break;
        bytes += clusterBytes;
        end = boundaries.at(index);
    }
    return text.left(end);
}

} // namespace

namespace ExportFileName {

QString make(const QString &base, const QString &extension)
{
    const QString suffix = extension.isEmpty() ? QString() : QLatin1Char('.') + withoutControls(extension);
    const QString safeBase = withoutLeadingDots(withoutControls(base));
    // The extension "png" makes a suffix of 4 bytes and leaves 251 for the base.
    const qsizetype budget = std::max<qsizetype>(0, maximumBytes - suffix.toUtf8().size());
    // Dots are stripped again after joining, because an empty base would leave ".png"; it becomes
    // "png".
    return withoutLeadingDots(prefixWithinBytes(safeBase, budget) + suffix);
}

} // namespace ExportFileName
