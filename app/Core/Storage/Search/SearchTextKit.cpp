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

// What a snippet shows, as UTF-16 offsets into the text.
struct Excerpt {
    qsizetype start = 0;
    qsizetype hitStart = 0;
    qsizetype hitEnd = 0;
    qsizetype end = 0;
};

bool isCaselessAndStable(char16_t unit)
{
    return (unit >= 0x4E00 && unit <= 0x9FFF)                                           // CJK ideographs
        || (unit >= 0x3001 && unit <= 0x3029) || (unit >= 0x3030 && unit <= 0x303F) // CJK punctuation
        || (unit >= 0xFF01 && unit <= 0xFF20) || (unit >= 0xFF3B && unit <= 0xFF40)
        || (unit >= 0xFF5B && unit <= 0xFF65); // full-width digits and punctuation
}

bool isCrLfAt(QStringView text, qsizetype position)
{
    return position + 1 < text.size() && text[position] == u'\r' && text[position + 1] == u'\n';
}

// In a simple text, `count` clusters back from / on from `position`.
qsizetype simpleClustersBack(QStringView text, qsizetype position, qsizetype count)
{
    for (; count > 0 && position > 0; --count)
        position -= position >= 2 && isCrLfAt(text, position - 2) ? 2 : 1;
    return position;
}

qsizetype simpleClustersOn(QStringView text, qsizetype position, qsizetype count)
{
    for (; count > 0 && position < text.size(); --count)
        position += isCrLfAt(text, position) ? 2 : 1;
    return position;
}

std::optional<Excerpt> simpleExcerpt(const QString &text, const QString &keywordKey)
{
    const qsizetype start = indexOf(text, keywordKey, true);
    if (start < 0)
        return std::nullopt;
    Excerpt excerpt;
    excerpt.hitStart = start;
    excerpt.hitEnd = start + keywordKey.size();
    // A hit never splits a CR LF pair.
    if (excerpt.hitStart > 0 && isCrLfAt(text, excerpt.hitStart - 1))
        --excerpt.hitStart;
    if (isCrLfAt(text, excerpt.hitEnd - 1))
        ++excerpt.hitEnd;
    excerpt.start = simpleClustersBack(text, excerpt.hitStart, snippetContext);
    excerpt.end = simpleClustersOn(text, excerpt.hitEnd, snippetContext);
    return excerpt;
}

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

namespace {
std::optional<Excerpt> generalExcerpt(const QString &text, const QString &keywordKey)
{
    const QList<qsizetype> boundaries = TextKit::graphemeBoundaries(text);
    const std::optional<ClusterRange> hit = findHit(text, boundaries, keywordKey);
    if (!hit)
        return std::nullopt;
    const qsizetype clusters = boundaries.size() - 1;
    return Excerpt{boundaries[hit->first - std::min(snippetContext, hit->first)], boundaries[hit->first],
                   boundaries[hit->end], boundaries[hit->end + std::min(snippetContext, clusters - hit->end)]};
}
} // namespace

bool isSimpleText(QStringView text)
{
    return std::all_of(text.begin(), text.end(),
                       [](QChar c) { return c.unicode() < 0x80 || isCaselessAndStable(c.unicode()); });
}

quint64 characterMask(QStringView key, bool lowerAscii)
{
    quint64 mask = 0;
    for (const QChar c : key) {
        quint32 unit = c.unicode();
        if (lowerAscii && unit >= u'A' && unit <= u'Z')
            unit += 32;
        mask |= quint64(1) << ((unit * 0x9E3779B1u) >> 26);
    }
    return mask;
}

QString makeSnippet(const QString &text, const QString &keyword)
{
    const QString keywordKey = key(keyword);
    if (keywordKey.isEmpty() || text.isEmpty())
        return text;
    const std::optional<Excerpt> excerpt =
        isSimpleText(text) ? simpleExcerpt(text, keywordKey) : generalExcerpt(text, keywordKey);
    if (!excerpt)
        return text;

    const QStringView view(text);
    QString snippet;
    snippet.reserve(excerpt->end - excerpt->start + 12);
    if (excerpt->start > 0)
        snippet += QStringLiteral("...");
    snippet += view.mid(excerpt->start, excerpt->hitStart - excerpt->start);
    snippet += QStringLiteral(">>>");
    snippet += view.mid(excerpt->hitStart, excerpt->hitEnd - excerpt->hitStart);
    snippet += QStringLiteral("<<<");
    snippet += view.mid(excerpt->hitEnd, excerpt->end - excerpt->hitEnd);
    if (excerpt->end < text.size())
        snippet += QStringLiteral("...");
    return snippet;
}

} // namespace SearchTextKit
