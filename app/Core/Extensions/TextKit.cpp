/*
 * Compares, trims, cuts and checks QString text through free functions that share no state.
 * Equality and hashing both go through NFC, so they agree with each other. Trimming is one
 * algorithm driven by a code point predicate, and the named variants differ only in the predicate
 * they pass. Counting and cutting work from one list of cluster boundaries, while the two position
 * lookups ask the boundary finder directly.
 */
#include "Core/Extensions/TextKit.h"

#include <QChar>
#include <QHash>
#include <QTextBoundaryFinder>
#include <QUuid>

namespace TextKit {

QString nfc(const QString &text)
{
    return text.normalized(QString::NormalizationForm_C);
}

bool canonicallyEqual(const QString &a, const QString &b)
{
    // Identical UTF-16 is already canonically equal, so two normalizations are spared.
    if (a == b)
        return true;
    return nfc(a) == nfc(b);
}

size_t canonicalHash(const QString &text, size_t seed)
{
    // "é" as one code point and as "e" plus U+0301 hash alike, which a table that compares keys
    // with canonicallyEqual needs. Hashes can be compared only when made with the same seed.
    return qHash(nfc(text), seed);
}

bool isSpaceOrTab(char32_t c)
{
    return c == U'\t' || QChar::category(c) == QChar::Separator_Space;
}

bool isWhitespaceOrNewline(char32_t c)
{
    // These are control characters by category, so the switch below would not accept them.
    if ((c >= 0x09 && c <= 0x0D) || c == 0x85)
        return true;
    switch (QChar::category(c)) {
    case QChar::Separator_Space:
    case QChar::Separator_Line:
    case QChar::Separator_Paragraph:
        return true;
    default:
        return false;
    }
}

QStringView trimmedView(QStringView text, bool (*isTrimmed)(char32_t))
{
    // A surrogate without its partner is passed on alone with width 1, so malformed UTF-16 cannot
    // stall the loops or be read past its end.
    const auto codePointAt = [&](qsizetype i, qsizetype &width) -> char32_t {
        const QChar c = text.at(i);
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            width = 2;
            return QChar::surrogateToUcs4(c, text.at(i + 1));
        }
        width = 1;
        return c.unicode();
    };
    qsizetype start = 0;
    while (start < text.size()) {
        qsizetype width = 1;
        if (!isTrimmed(codePointAt(start, width)))
            break;
        start += width;
    }
    qsizetype end = text.size();
    // When everything is trimmed, the first loop has moved start to the end, this one does not
    // run, and the slice is empty.
    while (end > start) {
        qsizetype width = 1;
        qsizetype i = end - 1;
        if (text.at(i).isLowSurrogate() && i > start && text.at(i - 1).isHighSurrogate())
            --i;
        if (!isTrimmed(codePointAt(i, width)))
            break;
        end = i;
    }
    return text.sliced(start, end - start);
}

QString trimmed(const QString &text, bool (*isTrimmed)(char32_t))
{
    const QStringView kept = trimmedView(text, isTrimmed);
    // Trimming only removes, so an equal size means an unchanged text, returned without building a
    // new string.
    if (kept.size() == text.size())
        return text;
    return kept.toString();
}

QString trimSpacesAndTabs(const QString &text)
{
    return trimmed(text, isSpaceOrTab);
}

QString trimWhitespaceAndNewlines(const QString &text)
{
    return trimmed(text, isWhitespaceOrNewline);
}

bool isBlank(const QString &text)
{
    return trimWhitespaceAndNewlines(text).isEmpty();
}

QList<qsizetype> graphemeBoundaries(const QString &text)
{
    QList<qsizetype> boundaries;
    boundaries.append(0);
    if (text.isEmpty())
        return boundaries;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    while (finder.toNextBoundary() != -1)
        boundaries.append(finder.position());
    // The functions below take the last entry as the end of the text and the entry count less one
    // as the number of clusters.
    if (boundaries.last() != text.size())
        boundaries.append(text.size());
    return boundaries;
}

qsizetype graphemeCount(const QString &text)
{
    return graphemeBoundaries(text).size() - 1;
}

QString graphemePrefix(const QString &text, qsizetype count)
{
    if (count <= 0)
        return {};
    const QList<qsizetype> boundaries = graphemeBoundaries(text);
    if (count >= boundaries.size() - 1)
        return text;
    // "a\r\nb" has the boundaries 0, 1, 3, 4, as CR LF is one cluster: a count of 2 cuts at offset
    // 3 and keeps "a\r\n".
    return text.left(boundaries.at(count));
}

QString graphemeSuffix(const QString &text, qsizetype count)
{
    if (count <= 0)
        return {};
    const QList<qsizetype> boundaries = graphemeBoundaries(text);
    const qsizetype clusters = boundaries.size() - 1;
    if (count >= clusters)
        return text;
    // For "a\r\nb" and a count of 2, clusters is 3, so the cut is at boundaries.at(1), offset 1,
    // which keeps "\r\nb".
    return text.mid(boundaries.at(clusters - count));
}

namespace {
enum class Direction { backward, forward };

// `position` when it is a cluster boundary, else the nearest boundary in `direction`.
qsizetype nearestGraphemeBoundary(const QString &text, qsizetype position, Direction direction)
{
    if (position <= 0)
        return 0;
    if (position >= text.size())
        return text.size();
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    finder.setPosition(position);
    // In "a\r\nb", position 2 lies inside the CR LF cluster: backward gives 1 and forward gives 3.
    if (finder.isAtBoundary())
        return position;
    if (direction == Direction::backward) {
        const qsizetype previous = finder.toPreviousBoundary();
        return previous < 0 ? 0 : previous;
    }
    const qsizetype next = finder.toNextBoundary();
    return next < 0 ? text.size() : next;
}
} // namespace

qsizetype graphemeBoundaryAtOrBefore(const QString &text, qsizetype position)
{
    return nearestGraphemeBoundary(text, position, Direction::backward);
}

qsizetype graphemeBoundaryAtOrAfter(const QString &text, qsizetype position)
{
    return nearestGraphemeBoundary(text, position, Direction::forward);
}

QString newUuidText()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

bool isUuidText(const QString &text)
{
    // fromString also reads other spellings, such as braces or lower case, so the text must equal
    // its own rewritten form. A failed parse gives the null UUID, which is why that one is refused
    // as well.
    const QUuid uuid = QUuid::fromString(text);
    return !uuid.isNull() && uuid.toString(QUuid::WithoutBraces).toUpper() == text;
}

std::optional<qint64> decimalInteger(const QString &text)
{
    const bool signedText = text.startsWith(QLatin1Char('+')) || text.startsWith(QLatin1Char('-'));
    const qsizetype digitsFrom = signedText ? 1 : 0;
    if (text.size() == digitsFrom)
        return std::nullopt;
    for (qsizetype i = digitsFrom; i < text.size(); ++i)
        if (text.at(i) < QLatin1Char('0') || text.at(i) > QLatin1Char('9'))
            return std::nullopt;
    // Only the range can still fail here: 9223372036854775807 is read, one more is not.
    bool ok = false;
    const qint64 value = text.toLongLong(&ok);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

} // namespace TextKit
