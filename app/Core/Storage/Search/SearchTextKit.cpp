#include "Core/Storage/Search/SearchTextKit.h"

#include "Core/Extensions/TextKit.h"

#include <QList>
#include <algorithm>
#include <cstring>

namespace SearchTextKit {

namespace {
constexpr qsizetype snippetContext = 40;

// The cluster that holds UTF-16 offset `position` (boundaries ascending, first 0).
qsizetype clusterContaining(const QList<qsizetype> &boundaries, qsizetype position)
{
    const auto after = std::upper_bound(boundaries.begin(), boundaries.end(), position);
    return (after - boundaries.begin()) - 1;
}

// The hit as a half-open range of cluster indices, or nothing.
struct ClusterRange {
    qsizetype first = 0;
    qsizetype end = 0;
};

std::optional<ClusterRange> findHit(const QString &text, const QList<qsizetype> &boundaries,
                                    const QString &keywordKey)
{
    const QString normalized = TextKit::nfc(text);
    if (normalized == text) {
        // Folding keeps every code point's width, so offsets in the key are offsets in the text.
        const QString textKey = normalized.toCaseFolded();
        if (textKey.size() == text.size()) {
            const qsizetype start = indexOf(textKey, keywordKey);
            if (start < 0)
                return std::nullopt;
            return ClusterRange{clusterContaining(boundaries, start),
                                clusterContaining(boundaries, start + keywordKey.size() - 1) + 1};
        }
    }
    // Text not in NFC: normalise cluster by cluster (normalisation never reaches across a
    // cluster boundary) and remember where each cluster's key begins.
    QString textKey;
    textKey.reserve(text.size());
    QList<qsizetype> keyStarts;
    keyStarts.reserve(boundaries.size());
    for (qsizetype cluster = 0; cluster + 1 < boundaries.size(); ++cluster) {
        keyStarts.append(textKey.size());
        textKey += key(text.mid(boundaries[cluster], boundaries[cluster + 1] - boundaries[cluster]));
    }
    keyStarts.append(textKey.size());
    const qsizetype start = indexOf(textKey, keywordKey);
    if (start < 0)
        return std::nullopt;
    return ClusterRange{clusterContaining(keyStarts, start),
                        clusterContaining(keyStarts, start + keywordKey.size() - 1) + 1};
}
} // namespace

QString key(const QString &text)
{
    return TextKit::nfc(text).toCaseFolded();
}

qsizetype indexOf(QStringView haystack, QStringView needle, bool lowerAscii)
{
    const qsizetype needleSize = needle.size();
    if (needleSize == 0 || needleSize > haystack.size())
        return -1;
    // Scan for one code unit of the needle with the vectorised single-character search and
    // compare the rest in place. The highest code unit is the anchor: ideographs and
    // accented letters are rarer than ASCII, and among ASCII letters the late ones are rarer.
    const char16_t *needleData = needle.utf16();
    const qsizetype anchor = std::max_element(needleData, needleData + needleSize) - needleData;
    const char16_t anchorUnit = needleData[anchor];
    // A lowered haystack also holds the anchor as a capital where the needle has a letter.
    const bool anchorHasCapital = lowerAscii && anchorUnit >= u'a' && anchorUnit <= u'z';
    const char16_t *haystackData = haystack.utf16();
    const qsizetype lastStart = haystack.size() - needleSize;

    const auto matchesAt = [&](qsizetype start) {
        if (!lowerAscii)
            return std::memcmp(haystackData + start, needleData, needleSize * sizeof(char16_t)) == 0;
        for (qsizetype i = 0; i < needleSize; ++i) {
            char16_t unit = haystackData[start + i];
            if (unit >= u'A' && unit <= u'Z')
                unit += 32;
            if (unit != needleData[i])
                return false;
        }
        return true;
    };

    qsizetype nextLower = haystack.indexOf(QChar(anchorUnit), anchor);
    qsizetype nextCapital = anchorHasCapital ? haystack.indexOf(QChar(char16_t(anchorUnit - 32)), anchor) : -1;
    for (;;) {
        if (nextLower < 0 && nextCapital < 0)
            return -1;
        const bool takeLower = nextCapital < 0 || (nextLower >= 0 && nextLower < nextCapital);
        const qsizetype hit = takeLower ? nextLower : nextCapital;
        const qsizetype start = hit - anchor;
        if (start > lastStart)
            return -1;
        if (matchesAt(start))
            return start;
        if (takeLower)
            nextLower = haystack.indexOf(QChar(anchorUnit), hit + 1);
        else
            nextCapital = haystack.indexOf(QChar(char16_t(anchorUnit - 32)), hit + 1);
    }
}

QString makeSnippet(const QString &text, const QString &keyword)
{
    const QString keywordKey = key(keyword);
    if (keywordKey.isEmpty() || text.isEmpty())
        return text;
    const QList<qsizetype> boundaries = TextKit::graphemeBoundaries(text);
    const std::optional<ClusterRange> hit = findHit(text, boundaries, keywordKey);
    if (!hit)
        return text;

    const qsizetype clusters = boundaries.size() - 1;
    const qsizetype before = std::min(snippetContext, hit->first);
    const qsizetype after = std::min(snippetContext, clusters - hit->end);
    const qsizetype excerptStart = boundaries[hit->first - before];
    const qsizetype hitStart = boundaries[hit->first];
    const qsizetype hitEnd = boundaries[hit->end];
    const qsizetype excerptEnd = boundaries[hit->end + after];

    QString snippet;
    snippet.reserve(excerptEnd - excerptStart + 12);
    if (hit->first - before > 0)
        snippet += QStringLiteral("...");
    snippet += QStringView(text).mid(excerptStart, hitStart - excerptStart);
    snippet += QStringLiteral(">>>");
    snippet += QStringView(text).mid(hitStart, hitEnd - hitStart);
    snippet += QStringLiteral("<<<");
    snippet += QStringView(text).mid(hitEnd, excerptEnd - hitEnd);
    if (hit->end + after < clusters)
        snippet += QStringLiteral("...");
    return snippet;
}

} // namespace SearchTextKit
