/*
 * Compiles patterns with a harmless fallback and runs them over whole texts, to list match starts,
 * count matches or cut a text into trimmed pieces.
 */
#include "Editor/Markdown/MarkdownRegexKit.h"

#include "Core/Extensions/TextKit.h"
#include "Core/PatternKit.h"

namespace MarkdownRegexKit {

QRegularExpression regex(const QString &pattern)
{
    if (std::optional<QRegularExpression> compiled = PatternKit::compile(pattern))
        return *compiled;
    // An empty negative lookahead fails at every position, so callers can use the result without
    // checking whether their pattern compiled.
    static const QRegularExpression neverMatches(QStringLiteral("(?!)"));
    return neverMatches;
}

QList<qsizetype> matchStarts(const QRegularExpression &pattern, const QString &text)
{
    QList<qsizetype> starts;
    auto it = pattern.globalMatch(text);
    while (it.hasNext())
        starts.append(it.next().capturedStart(0));
    return starts;
}

QStringList cutBefore(const QString &text, const QList<qsizetype> &offsets, QString (*finish)(const QString &))
{
    QStringList pieces;
    const auto take = [&](qsizetype from, qsizetype to) {
        QString piece = text.mid(from, to - from);
        // The replacement runs before the trim, so white space it leaves at the ends goes too, and
        // a piece it empties is dropped.
        if (finish)
            piece = finish(piece);
        piece = TextKit::trimWhitespaceAndNewlines(piece);
        if (!piece.isEmpty())
            pieces.append(piece);
    };
    qsizetype start = 0;
    for (const qsizetype offset : offsets) {
        // An offset of 0 or a repeated one would cut an empty piece. Offsets {0, 2, 2} in "ab1cd"
        // give "ab" and "1cd".
        if (offset > start) {
            take(start, offset);
            start = offset;
        }
    }
    take(start, text.size());
    return pieces;
}

qsizetype countMatches(const QRegularExpression &pattern, const QString &text)
{
    qsizetype count = 0;
    auto it = pattern.globalMatch(text);
    while (it.hasNext()) {
        it.next();
        ++count;
    }
    return count;
}

} // namespace MarkdownRegexKit
