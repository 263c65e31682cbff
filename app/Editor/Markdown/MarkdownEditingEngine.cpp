/*
 * Computes the result of formatting commands, the Enter key and indenting as new text plus a
 * selection, without touching an editor. Each entry point first forces the incoming selection into
 * the text, since the helpers index without checks. Inline commands wrap or unwrap the selected
 * characters, while line commands widen the selection to whole lines, hand them to a transform and
 * select the rewritten lines. All positions are UTF-16 offsets, and returned selections count in
 * the new text.
 */
#include "Editor/Markdown/MarkdownEditingEngine.h"

#include "Editor/Markdown/MarkdownFontSize.h"
#include "Editor/Markdown/MarkdownRegexKit.h"
#include "Editor/Markdown/MarkdownTextKit.h"

#include <QStringList>
#include <cmath>
#include <functional>

namespace MarkdownEditingEngine {

namespace {

using LineTransform = std::function<QStringList(const QStringList &)>;

const QString boldMarker = QStringLiteral("**");

// Besides LF and CR, the next-line, line separator and paragraph separator characters of Unicode
// end a line.
bool isLineTerminator(QChar c)
{
    const char16_t u = c.unicode();
    return u == u'\n' || u == u'\r' || u == 0x85 || u == 0x2028 || u == 0x2029;
}

// Forces any range into the text. With a length of 10, {8, 5} becomes {8, 2} and {12, 3} becomes
// {10, 0}; a range marked not found becomes a caret at the end.
TextRange sanitized(TextRange range, qsizetype length)
{
    if (range.location == TextRange::notFound)
        return {length, 0};
    const qsizetype location = std::clamp<qsizetype>(range.location, 0, length);
    return {location, std::clamp<qsizetype>(range.length, 0, length - location)};
}

qsizetype lineStart(const QString &text, qsizetype position)
{
    // A position between CR and LF still belongs to the line the pair ends.
    if (position > 0 && position < text.size() && text.at(position - 1) == u'\r' && text.at(position) == u'\n')
        --position;
    // In "a\r\nb" position 2 was first moved back to 1, so the walk reaches 0. From 2 it would
    // have stopped right after the CR and given a line start inside the pair.
    while (position > 0 && !isLineTerminator(text.at(position - 1)))
        --position;
    return position;
}

// The end (after its terminator) of the line holding the character at `position`.
qsizetype lineEnd(const QString &text, qsizetype position)
{
    qsizetype i = position;
    while (i < text.size() && !isLineTerminator(text.at(i)))
        ++i;
    if (i >= text.size())
        return text.size();
    // CR and LF count as one terminator, so a line never ends between them.
    if (text.at(i) == u'\r' && i + 1 < text.size() && text.at(i + 1) == u'\n')
        return i + 2;
    return i + 1;
}

// The range refers to the old text and the selection to the new one; neither is checked here.
MarkdownEditResult replaced(const QString &text, TextRange range, const QString &replacement, TextRange selection)
{
    QString result = text;
    result.replace(range.location, range.length, replacement);
    return {result, selection};
}

MarkdownEditResult wrap(const QString &text, TextRange range, const QString &prefix, const QString &suffix,
                        const QString &placeholder)
{
    // With nothing selected a placeholder goes in, and it ends up selected so that typing replaces
    // it. Wrapping "cat" in "**" at 0 gives "**cat**" with {2, 3} selected, the very state
    // unwrap() recognises.
    const QString content = range.isEmpty() ? placeholder : text.mid(range.location, range.length);
    return replaced(text, range, prefix + content + suffix, {range.location + prefix.size(), content.size()});
}

// Removes a marker pair around or inside the selection, or around a caret. No value means no pair
// was found, and the caller then wraps instead.
std::optional<MarkdownEditResult> unwrap(const QString &text, TextRange range, const QString &marker)
{
    const qsizetype m = marker.size();
    const QStringView view(text);
    if (!range.isEmpty()) {
        const QString selected = text.mid(range.location, range.length);
        // Markers just outside the selection: in "**cat**" with {2, 3} selected, the range {0, 7}
        // is replaced by "cat" and {0, 3} is selected. The bounds are tested first because the
        // selection may touch either end of the text.
        if (range.location - m >= 0 && range.end() + m <= text.size()
            && view.mid(range.location - m, m) == marker && view.mid(range.end(), m) == marker) {
            return replaced(text, {range.location - m, range.length + 2 * m}, selected,
                            {range.location - m, range.length});
        }
        // The markers were selected along with the text. The length test keeps "***" from using
        // its middle star for both the opening and the closing marker.
        if (selected.size() >= 2 * m && selected.startsWith(marker) && selected.endsWith(marker)) {
            const QString inner = selected.mid(m, selected.size() - 2 * m);
            return replaced(text, range, inner, {range.location, inner.size()});
        }
        return std::nullopt;
    }

    // A caret: the nearest markers on each side within the caret's line.
    const qsizetype caret = range.location;
    const TextRange line = lineRange(text, {caret, 0});
    const qsizetype s = line.location;
    const qsizetype e = line.end();
    // Too close to the start of the line for an opening marker to fit before the caret.
    if (caret < s + m)
        return std::nullopt;
    qsizetype opening = -1;
    // Walks left, with i standing just after a possible marker. In "a **bc** d" with the caret at
    // 5, i = 4 finds the stars at 2 and 3, and the search to the right then finds the closing pair
    // at 6.
    for (qsizetype i = caret; i >= s + m; --i) {
        if (view.mid(i - m, m) == marker) {
            opening = i;
            break;
        }
    }
    if (opening < 0)
        return std::nullopt;
    qsizetype closing = -1;
    for (qsizetype j = caret; j + m <= e; ++j) {
        if (view.mid(j, m) == marker) {
            closing = j;
            break;
        }
    }
    // Equal positions mean a pair with nothing in it, such as "****" with the caret in the middle,
    // and that is not unwrapped.
    if (closing < 0 || opening >= closing)
        return std::nullopt;
    const QString inner = text.mid(opening, closing - opening);
    return replaced(text, {opening - m, closing - opening + 2 * m}, inner, {opening - m, inner.size()});
}

// Shared path of the line commands: widen the range to whole lines, transform them as a list, and
// put them back as one replacement.
MarkdownEditResult applyLinePrefixTransform(const QString &text, TextRange range, const LineTransform &transform)
{
    const TextRange lines = lineRange(text, range);
    const QString block = text.mid(lines.location, lines.length);
    const bool endsWithLineFeed = block.endsWith(u'\n');
    // Just LF separates the pieces, so in CRLF text each CR stays at the end of its piece and the
    // line endings survive the rewrite.
    QStringList pieces = block.split(u'\n');
    // A block ending in LF splits into one empty piece too many: "a\nb\n" gives "a", "b" and "".
    // Left in, it would receive a prefix of its own; the LF is put back after the transform.
    if (endsWithLineFeed)
        pieces.removeLast();
    if (pieces.isEmpty())
        pieces.append(QString());
    QString rewritten = transform(pieces).join(u'\n');
    if (endsWithLineFeed)
        rewritten += u'\n';
    // The selection covers the rewritten lines with their final LF, so repeating a command acts on
    // the same lines.
    return replaced(text, lines, rewritten, {lines.location, rewritten.size()});
}

LineTransform prefixUnlessPresent(const QString &prefix, const QStringList &kept)
{
    // Captures copies, since the returned function is used after the arguments are gone. Lines
    // starting with one of the kept forms pass unchanged, so applying the command twice adds
    // nothing more.
    return [prefix, kept](const QStringList &lines) {
        QStringList out;
        for (const QString &line : lines) {
            const bool present = std::any_of(kept.begin(), kept.end(),
                                             [&](const QString &k) { return line.startsWith(k); });
            out.append(present ? line : prefix + line);
        }
        return out;
    };
}

QStringList headingLines(const QStringList &lines, int level)
{
    // Old marks go first, so the level is replaced and not added to: "### Title" at level 1
    // becomes "# Title". Leading blanks are removed only when marks follow them.
    static const QRegularExpression marks = MarkdownRegexKit::regex(QStringLiteral("^\\s{0,3}#{1,6}\\s*"));
    const QString prefix = QString(level, u'#') + u' ';
    QStringList out;
    for (QString line : lines) {
        const QRegularExpressionMatch match = marks.match(line);
        if (match.hasMatch())
            line.remove(match.capturedStart(0), match.capturedLength(0));
        out.append(prefix + line);
    }
    return out;
}

// Numbers the lines from 1 and drops any number they had, so "3. a" and "b" become "1. a" and "2.
// b". Empty lines are counted as well.
QStringList numberedLines(const QStringList &lines)
{
    static const QRegularExpression number = MarkdownRegexKit::regex(QStringLiteral("^\\d+\\.\\s*"));
    QStringList out;
    int k = 0;
    for (QString line : lines) {
        const QRegularExpressionMatch match = number.match(line);
        if (match.hasMatch())
            line.remove(match.capturedStart(0), match.capturedLength(0));
        out.append(QString::number(++k) + QStringLiteral(". ") + line);
    }
    return out;
}

MarkdownEditResult insertBlock(const QString &block, const QString &text, TextRange range)
{
    // A block has to start on its own line. After "abc" an LF is put in front; at the start of the
    // text or right after an LF none is needed.
    const bool needsBreak = range.location != 0 && !text.left(range.location).endsWith(u'\n');
    const QString inserted = needsBreak ? u'\n' + block : block;
    return replaced(text, range, inserted, {range.location + inserted.size(), 0});
}

// Whole points, halves away from zero, within the sizes drawing accepts.
int fontSizePoints(double points)
{
    return int(MarkdownFontSize::clamped(std::round(points)));
}

// The match and its groups, a group that took no part giving the empty text.
std::optional<QStringList> firstMatch(const QString &pattern, const QString &text)
{
    const QRegularExpression regex = MarkdownRegexKit::regex(pattern);
    const QRegularExpressionMatch match = regex.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    QStringList captures;
    for (int i = 0; i <= match.lastCapturedIndex(); ++i)
        captures.append(match.captured(i));
    // The match reports groups only up to the last one that took part, so the list is padded to
    // let callers read any group by its number.
    while (captures.size() <= regex.captureCount())
        captures.append(QString());
    return captures;
}

// Builds the marker for the next list line from the text before the caret, keeping the
// indentation. Each pattern needs some content after the marker.
std::optional<QString> listContinuationPrefix(const QString &lineBeforeCaret)
{
    // Tasks are tested before bullets, because "- [x] milk" also fits the bullet pattern and would
    // continue without a box. The new box starts unchecked.
    if (const auto task = firstMatch(QStringLiteral("^(\\s*)- \\[( |x|X)\\]\\s+(.+)$"), lineBeforeCaret))
        return task->at(1) + QStringLiteral("- [ ] ");
    if (const auto bullet = firstMatch(QStringLiteral("^(\\s*)([-*])\\s+(.+)$"), lineBeforeCaret))
        return bullet->at(1) + bullet->at(2) + u' ';
    if (const auto numbered = firstMatch(QStringLiteral("^(\\s*)(\\d+)\\.\\s+(.+)$"), lineBeforeCaret)) {
        const std::optional<qint64> n = MarkdownTextKit::parseDecimal(numbered->at(2));
        // Numbers from 1 to 99 continue, so "  9. a" leads to "  10. " and "99. a" to "100. ",
        // while an item numbered 100 gets no new marker.
        if (!n || *n < 1 || *n >= 100)
            return std::nullopt;
        return numbered->at(1) + QString::number(*n + 1) + QStringLiteral(". ");
    }
    return std::nullopt;
}

std::optional<TextRange> emptyListMarkerRemovalRange(const QString &fullLine, TextRange line, qsizetype cursor)
{
    // Nothing is removed when the caret lies outside the line's own text, which is given without
    // its terminator.
    if (cursor < line.location || cursor > line.location + fullLine.size())
        return std::nullopt;
    static const QRegularExpression emptyItems[] = {
        MarkdownRegexKit::regex(QStringLiteral("^\\s*[-*]\\s*$")),
        MarkdownRegexKit::regex(QStringLiteral("^\\s*- \\[( |x|X)\\]\\s*$")),
        MarkdownRegexKit::regex(QStringLiteral("^\\s*\\d+\\.\\s*$")),
    };
    for (const QRegularExpression &pattern : emptyItems) {
        // The range leaves the line's terminator in place, so the item turns into an empty line
        // and is not joined with the next.
        if (pattern.match(fullLine).hasMatch())
            return TextRange{line.location, fullLine.size()};
    }
    return std::nullopt;
}

// Takes one step off each line. Four blanks are tested before two, so a line with six keeps two; a
// line with a single blank is unchanged.
QStringList outdented(const QStringList &lines)
{
    QStringList out;
    for (const QString &line : lines) {
        if (line.startsWith(QStringLiteral("    ")))
            out.append(line.mid(4));
        else if (line.startsWith(u'\t'))
            out.append(line.mid(1));
        else if (line.startsWith(QStringLiteral("  ")))
            out.append(line.mid(2));
        else
            out.append(line);
    }
    return out;
}

} // namespace

// The range must already lie within the text. For {0, 2} in "a\nb" the last character is the LF,
// so the result is {0, 2} and "b" stays out.
TextRange lineRange(const QString &text, TextRange range)
{
    const qsizetype start = lineStart(text, range.location);
    // The last character of the range decides where the lines end.
    const qsizetype lastCharacter = range.length > 0 ? range.end() - 1 : range.location;
    const qsizetype end = lineEnd(text, lastCharacter);
    return {start, std::max(end, start) - start};
}

MarkdownEditResult apply(const MarkdownEditCommand &command, const QString &text, TextRange selectedRange)
{
    // Every command below works on this range and not on the one passed in.
    const TextRange range = sanitized(selectedRange, text.size());
    using Kind = MarkdownEditCommand::Kind;
    switch (command.kind) {
    case Kind::Heading: {
        // The limits match the one to six marks that headingLines() strips, so a heading made here
        // can be changed again.
        const int level = std::clamp(command.headingLevel, 1, 6);
        return applyLinePrefixTransform(text, range, [level](const QStringList &lines) {
            return headingLines(lines, level);
        });
    }
    case Kind::InsertBlock:
        return insertBlock(command.blockText, text, range);
    case Kind::FontSize:
        return wrap(text, range,
                    QStringLiteral("<span style=\"font-size:%1px\">").arg(fontSizePoints(command.pointSize)),
                    QStringLiteral("</span>"), QStringLiteral("大字"));
    case Kind::Bold:
        // Bold is the one wrapping command that toggles: an existing pair is removed, and only
        // without one is a new pair added.
        if (auto unwrapped = unwrap(text, range, boldMarker))
            return *unwrapped;
        return wrap(text, range, boldMarker, boldMarker, QStringLiteral("加粗文字"));
    case Kind::Italic:
        return wrap(text, range, QStringLiteral("*"), QStringLiteral("*"), QStringLiteral("斜体文字"));
    case Kind::InlineCode:
        return wrap(text, range, QStringLiteral("`"), QStringLiteral("`"), QStringLiteral("代码"));
    case Kind::Link: {
        // The selection lands on "url", ready to be typed over. It starts one bracket, the label
        // and two more characters in: for the label "Qt" at 0 that is 0 + 2 + 3 = 5 in
        // "[Qt](url)".
        const QString label = range.isEmpty() ? QStringLiteral("链接文字") : text.mid(range.location, range.length);
        return replaced(text, range, u'[' + label + QStringLiteral("](url)"),
                        {range.location + label.size() + 3, 3});
    }
    case Kind::Quote:
        return applyLinePrefixTransform(text, range, prefixUnlessPresent(QStringLiteral("> "), {QStringLiteral("> ")}));
    case Kind::Checklist:
        // All three box forms count as present, so a checked item keeps its mark.
        return applyLinePrefixTransform(
            text, range,
            prefixUnlessPresent(QStringLiteral("- [ ] "),
                                {QStringLiteral("- [ ] "), QStringLiteral("- [x] "), QStringLiteral("- [X] ")}));
    case Kind::UnorderedList:
        return applyLinePrefixTransform(text, range, prefixUnlessPresent(QStringLiteral("- "), {QStringLiteral("- ")}));
    case Kind::OrderedList:
        return applyLinePrefixTransform(text, range, numberedLines);
    case Kind::CodeBlock:
        // The fence lines go around the content like any other wrapping.
        return wrap(text, range, QStringLiteral("\n```\n"), QStringLiteral("\n```\n"), QStringLiteral("代码"));
    }
    return {text, range};
}

// Handles Enter inside a list. No value means no list rule applies, which is also the answer when
// characters are selected.
std::optional<MarkdownEditResult> applyNewline(const QString &text, TextRange selectedRange)
{
    qsizetype caret = text.size();
    if (selectedRange.location != TextRange::notFound) {
        const TextRange range = sanitized(selectedRange, text.size());
        if (range.length > 0)
            return std::nullopt;
        caret = range.location;
    }
    const TextRange line = lineRange(text, {caret, 0});
    const QString fullLine = MarkdownTextKit::trimNewlines(text.mid(line.location, line.length));
    // Has to come before the continuation: a bare "- [ ] " also fits the bullet pattern, with the
    // box as its content, and would go on as a list instead of ending it.
    if (const auto removal = emptyListMarkerRemovalRange(fullLine, line, caret))
        return replaced(text, *removal, QString(), {line.location, 0});

    // Only the part before the caret is looked at, so Enter in the middle of an item moves the
    // rest behind the new marker.
    const std::optional<QString> prefix = listContinuationPrefix(text.mid(line.location, caret - line.location));
    if (!prefix)
        return std::nullopt;
    const QString inserted = u'\n' + *prefix;
    // With the caret at 6, after "- milk", three characters go in and the caret moves to 9, behind
    // the new "- ".
    return replaced(text, {caret, 0}, inserted, {caret + inserted.size(), 0});
}

// Shifts whole lines even for a mere caret, and selects them afterwards. Indenting adds four
// blanks to each line, empty ones included, which a later outdent takes off in one step.
MarkdownEditResult indentSelection(const QString &text, TextRange selectedRange, bool outdent)
{
    const TextRange range = sanitized(selectedRange, text.size());
    if (outdent)
        return applyLinePrefixTransform(text, range, outdented);
    return applyLinePrefixTransform(text, range, [](const QStringList &lines) {
        QStringList out;
        for (const QString &line : lines)
            out.append(QStringLiteral("    ") + line);
        return out;
    });
}

} // namespace MarkdownEditingEngine
