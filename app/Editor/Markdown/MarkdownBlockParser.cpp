/*
 * Turns memo text into a flat block list with a line scanner that carries two pieces of pending
 * state: the lines of an unfinished paragraph and the lines of an open code fence. Each step tests
 * one line, appends finished blocks and returns the next line to read, while plain lines pile up
 * until a blank line, another block or the end of the text flushes them. The flush decides whether
 * they become one paragraph, one per line, or a re-split mix of headings, bullets and paragraphs.
 * The display entry points run the same parse behind a cache.
 */
#include "Editor/Markdown/MarkdownBlockParser.h"

#include "Core/Extensions/TextKit.h"
#include "Core/MarkdownTableParser.h"
#include "Core/MemoTextSanitizer.h"
#include "Editor/Markdown/MarkdownRegexKit.h"
#include "Editor/Markdown/MarkdownRenderCache.h"

namespace {

const QString fenceMarker = QStringLiteral("```");

// A piece of a re-split one-line paragraph.
struct SplitSegment {
    // The re-split yields just these three kinds, and flushParagraph() maps each to a block, so a
    // new kind here needs a case there.
    enum class Kind { Heading, BulletItem, Paragraph };
    Kind kind;
    QString text;
};

// The line cut before every match of `cutPoint` when that gives three pieces or more,
// each a paragraph; else the whole line as one.
QList<SplitSegment> paragraphsCutAt(const QRegularExpression &cutPoint, const QString &line)
{
    const QStringList pieces = MarkdownRegexKit::cutBefore(line, MarkdownRegexKit::matchStarts(cutPoint, line));
    // One cut is not enough evidence of a list of parts, so two pieces are put back as the whole
    // line. The result therefore holds one segment or at least three, and callers read one as "not
    // split".
    if (pieces.size() < 3)
        return {{SplitSegment::Kind::Paragraph, line}};
    QList<SplitSegment> segments;
    for (const QString &piece : pieces)
        segments.append({SplitSegment::Kind::Paragraph, piece});
    return segments;
}

// Sentences: white space after a sentence end; three pieces or more.
QList<SplitSegment> splitChineseParagraphs(const QString &line)
{
    // With "今天晴。 明天雨。 后天阴。" white space follows two of the sentence ends, which gives two cuts and
    // three pieces. Sentences written without white space between them are not cut here.
    static const QRegularExpression sentenceEnd =
        MarkdownRegexKit::regex(QStringLiteral("(?<=[。！？…」』）\\)])(?:\\s{2,}|\\s+(?=[^\\s]))"));
    return paragraphsCutAt(sentenceEnd, line);
}

// List numbers written inside a line ("要点：1. 早起。2. 跑步。"). A cut never falls inside
// a run of digits, so "10." and "11." stay whole.
QList<SplitSegment> splitNumberedItems(const QString &line)
{
    // The match is empty, so no text is lost at a cut. White space must follow the dot, which
    // keeps a decimal such as "3.5" whole, and a character must come before the digits, so a
    // number opening the line gives no cut. "要点：1. 早起。2. 跑步。" is cut twice, into "要点：" and the two
    // items.
    static const QRegularExpression itemStart = MarkdownRegexKit::regex(QStringLiteral("(?<=\\D)(?=\\d+[、\\.]\\s)"));
    if (TextKit::graphemeCount(line) < 11)
        return {{SplitSegment::Kind::Paragraph, line}};
    return paragraphsCutAt(itemStart, line);
}

// Picks the kind from how the piece begins. Dates and "Day12" become headings, "Q3" a bullet, a
// bracketed opening such as "[早餐]" a heading, and anything else, a tag included, a paragraph.
SplitSegment classifySegment(const QString &piece)
{
    static const QRegularExpression date =
        MarkdownRegexKit::regex(QStringLiteral("^\\d{4}[.\\-/]\\d{1,2}[.\\-/]\\d{1,2}"));
    static const QRegularExpression day = MarkdownRegexKit::regex(QStringLiteral("^Day\\d+"));
    static const QRegularExpression question = MarkdownRegexKit::regex(QStringLiteral("^Q\\d+"));
    static const QRegularExpression bracketed = MarkdownRegexKit::regex(QStringLiteral("^\\[.+\\]"));
    if (date.match(piece).hasMatch() || day.match(piece).hasMatch())
        return {SplitSegment::Kind::Heading, piece};
    if (question.match(piece).hasMatch())
        return {SplitSegment::Kind::BulletItem, piece};
    if (bracketed.match(piece).hasMatch())
        return {SplitSegment::Kind::Heading, piece};
    return {SplitSegment::Kind::Paragraph, piece};
}

// Undoes the shielding of smartSplit() on each piece. The blank comes back as exactly one, however
// many the writer typed.
QString unshieldColors(const QString &piece)
{
    QString restored = piece;
    return restored.replace(QStringLiteral("color:§#"), QStringLiteral("color: #"));
}

// Re-splits a paragraph written as one line.
QList<SplitSegment> smartSplit(const QString &line)
{
    // The blank inside a colour span's style ("color: #ff0000") is no split point.
    static const QRegularExpression colorCode = MarkdownRegexKit::regex(QStringLiteral("color:\\s*(#[0-9A-Fa-f]{6})"));
    // Before a date (never inside a longer run of digits such as an order number), and at
    // white space before a list number, "Q1：", "Day1 " or a tag.
    static const QRegularExpression splitPoint = MarkdownRegexKit::regex(QStringLiteral(
        "(?=(?<!\\d)\\d{4}[.\\-/]\\d{1,2}[.\\-/]\\d{1,2}\\b|(?<=\\S)\\s+(?=\\d+[、\\.]\\s)|(?<=\\S)\\s+(?=Q\\d+[：:])"
        "|(?<=\\S)\\s+(?=Day\\d+\\s)|(?<=\\S)\\s+(?=#\\S))"));
    // Shielding works on a copy, because the fallbacks below must see the line as written.
    QString shielded = line;
    shielded.replace(colorCode, QStringLiteral("color:§\\1"));
    // These positions count in the shielded text, whose length can differ from the line's, so the
    // cut below has to use the shielded text as well.
    const QList<qsizetype> starts = MarkdownRegexKit::matchStarts(splitPoint, shielded);
    const QStringList pieces =
        starts.isEmpty() ? QStringList() : MarkdownRegexKit::cutBefore(shielded, starts, unshieldColors);
    if (pieces.size() < 2) {
        // Without a usable cut the sentence ends are tried first and the inline numbers last. Two
        // or more sentences means that pass did split.
        const QList<SplitSegment> sentences = splitChineseParagraphs(line);
        return sentences.size() >= 2 ? sentences : splitNumberedItems(line);
    }
    QList<SplitSegment> segments;
    for (const QString &piece : pieces)
        segments.append(classifySegment(piece));
    return segments;
}

// Length is counted in graphemes, so a joined emoji counts once. A line of 34 is short when it
// ends in "。" and long when it does not.
bool isShortLine(const QString &line)
{
    static const QRegularExpression sentenceEnd = MarkdownRegexKit::regex(QStringLiteral("[。！？!?…\\.]$"));
    const qsizetype length = TextKit::graphemeCount(line);
    return length <= 30 || (length <= 36 && sentenceEnd.match(line).hasMatch());
}

// Three characters or more, all of them "-", "*", spaces or tabs.
bool isRuleLine(const QString &line)
{
    // Marks and blanks may mix, so "- - -" and "-*-" both qualify. Blanks alone would pass too,
    // which is why step() hands over a trimmed line already known not to be empty.
    return line.size() >= 3 && std::all_of(line.begin(), line.end(), [](QChar c) {
        return c == u'-' || c == u'*' || TextKit::isSpaceOrTab(c.unicode());
    });
}

// Scans one text once: m_index only moves forward and the pending state is not reset for a second
// run.
class BlockScanner {
public:
    explicit BlockScanner(const QString &text) : m_lines(text.split(u'\n')) {}

    QList<MarkdownBlock> run()
    {
        // The loop ends only if each step returns an index past the one it was given; blocks of
        // several lines return the line after their last.
        while (m_index < m_lines.size())
            m_index = step(m_index);
        // The text may stop in the middle of a paragraph, with no blank line to flush it.
        flushParagraph();
        // A fence left open still gives its lines as a code block, but one opened on the last line
        // gives nothing. A closed fence with no lines does give an empty block.
        if (m_fenceOpen && !m_codeLines.isEmpty())
            appendCodeBlock();
        return m_blocks;
    }

private:
    // Classifies the line at i; gives the index of the next line to look at.
    qsizetype step(qsizetype i)
    {
        static const QRegularExpression dateLine =
            MarkdownRegexKit::regex(QStringLiteral("^(\\d{4}[.\\-/]\\d{1,2}[.\\-/]\\d{1,2})\\b"));
        static const QRegularExpression numberedItem = MarkdownRegexKit::regex(QStringLiteral("^(\\d+)\\.\\s(.+)$"));

        // Two views of the same line are needed: code keeps the raw one with its indentation,
        // while the tests below look at the trimmed one.
        const QString &line = m_lines.at(i);
        const QString t = TextKit::trimSpacesAndTabs(line);

        // Fences come before all other tests, so "# x" or "- x" inside code stays code. While a
        // fence is open, any line starting with the marker closes it, and whatever follows the
        // marker on that line is dropped.
        if (t.startsWith(fenceMarker)) {
            if (m_fenceOpen) {
                appendCodeBlock();
                m_codeLines.clear();
                m_codeLanguage.reset();
                m_fenceOpen = false;
            } else {
                // The paragraph above must be appended before the code, or the blocks would come
                // out in the wrong order.
                flushParagraph();
                const QString language = TextKit::trimWhitespaceAndNewlines(t.mid(fenceMarker.size()));
                m_codeLanguage = language.isEmpty() ? std::nullopt : std::optional(language);
                m_fenceOpen = true;
            }
            return i + 1;
        }
        if (m_fenceOpen) {
            m_codeLines.append(line);
            return i + 1;
        }
        // Further blank lines add nothing, because a flush without pending lines returns at once.
        if (t.isEmpty()) {
            flushParagraph();
            return i + 1;
        }
        if (const auto table = MarkdownTableParser::parse(m_lines, i))
            return addBlock(MarkdownBlock::tableBlock(table->table), table->nextIndex);
        // Tested before quotes, since both start with ">". A header with an unknown name, such as
        // "> [!FOO]", falls through and becomes a plain quote.
        if (const auto callout = parseCallout(i, t))
            return addBlock(MarkdownBlock::calloutBlock(callout->first), callout->second);
        // The whole line, date included, becomes the heading text. The word boundary in the
        // pattern rejects "2024-01-123", where a third digit follows the day.
        if (dateLine.match(t).hasMatch())
            return addBlock(MarkdownBlock::heading(2, t), i + 1);
        for (const int level : {3, 2, 1}) {
            // The blank is part of the mark, so "#tag" and "#### x" match no level and end up as
            // paragraph text.
            const QString marks = QString(level, u'#') + u' ';
            if (t.startsWith(marks))
                return addBlock(MarkdownBlock::heading(level, t.mid(marks.size())), i + 1);
        }
        // Must come before the bullet test, which would otherwise take "- - -" as an item.
        if (isRuleLine(t))
            return addBlock(MarkdownBlock::horizontalRule(), i + 1);
        // A box needs some text after it: the trimmed "- [ ]" has five characters, so it fails
        // here and becomes a bullet with the text "[ ]".
        if (t.startsWith(QStringLiteral("- [")) && TextKit::graphemeCount(t) >= 6) {
            const QStringView box = QStringView(t).left(5);
            const bool checked = box == u"- [x]" || box == u"- [X]";
            if (checked || box == u"- [ ]")
                return addBlock(MarkdownBlock::checkItem(checked, TextKit::trimSpacesAndTabs(t.mid(5))), i + 1);
        }
        if (t.startsWith(QStringLiteral("- ")) || t.startsWith(QStringLiteral("* ")))
            return addBlock(MarkdownBlock::bulletItem(t.mid(2)), i + 1);
        if (const QRegularExpressionMatch match = numberedItem.match(t); match.hasMatch())
            return addBlock(MarkdownBlock::numberedItem(match.captured(1), match.captured(2)), i + 1);
        // A bare ">" does not open a quote; gatherQuote() accepts it as a blank line once a quote
        // has begun.
        if (t.startsWith(QStringLiteral("> ")))
            return gatherQuote(i);
        m_paragraphLines.append(t);
        return i + 1;
    }

    // Ends the pending paragraph, adds `block` after it and gives `next` back.
    qsizetype addBlock(const MarkdownBlock &block, qsizetype next)
    {
        flushParagraph();
        m_blocks.append(block);
        return next;
    }

    // Reads from the opening line down to the first line that is not a quote. "> a", ">", "> b"
    // gives "a", an empty line and "b" in one block. A callout header met on the way is taken as
    // ordinary quote text.
    qsizetype gatherQuote(qsizetype i)
    {
        QStringList contributions;
        for (; i < m_lines.size(); ++i) {
            const QString t = TextKit::trimSpacesAndTabs(m_lines.at(i));
            if (t.startsWith(QStringLiteral("> ")))
                contributions.append(t.mid(2));
            else if (t == u">")
                contributions.append(QString());
            else
                break;
        }
        return addBlock(MarkdownBlock::blockquote(contributions.join(u'\n')), i);
    }

    // A callout starting at line i: the callout and the index of the line after it.
    std::optional<std::pair<MarkdownCallout, qsizetype>> parseCallout(qsizetype i, const QString &t) const
    {
        static const QRegularExpression header = MarkdownRegexKit::regex(
            QStringLiteral("(?i)^\\[!(NOTE|TIP|IMPORTANT|WARNING|CAUTION)\\]\\s*(.*)$"));
        if (!t.startsWith(u'>'))
            return std::nullopt;
        // The ">" is cut off and the rest trimmed, so ">[!TIP]" works without the blank that a
        // plain quote needs.
        const QRegularExpressionMatch match = header.match(TextKit::trimSpacesAndTabs(t.mid(1)));
        if (!match.hasMatch())
            return std::nullopt;
        // The header may be in any letter case, while the lookup compares exactly, hence the lower
        // case. A name added to the pattern also needs an entry in the callout name table.
        const auto kind = MarkdownCallout::kindFromRawValue(match.captured(1).toLower());
        if (!kind)
            return std::nullopt;
        MarkdownCallout callout;
        callout.kind = *kind;
        callout.title = TextKit::trimWhitespaceAndNewlines(match.captured(2));
        if (callout.title.isEmpty())
            callout.title = MarkdownCallout::defaultTitle(*kind);
        QStringList body;
        qsizetype next = i + 1;
        for (; next < m_lines.size(); ++next) {
            const QString line = TextKit::trimSpacesAndTabs(m_lines.at(next));
            // Body lines need just the ">", with or without a blank after it. The first line
            // without one ends the callout and is read next by the scanner.
            if (!line.startsWith(u'>'))
                break;
            body.append(TextKit::trimSpacesAndTabs(line.mid(1)));
        }
        // Blank quote lines at either end are dropped, those in the middle stay.
        callout.body = TextKit::trimWhitespaceAndNewlines(body.join(u'\n'));
        return std::pair{callout, next};
    }

    // Leaves the fence state as it is; step() clears it after a closing fence, and at the end of
    // the text nothing reads it again.
    void appendCodeBlock()
    {
        const QString code = m_codeLines.join(u'\n');
        if (m_codeLanguage && m_codeLanguage->compare(QStringLiteral("mermaid"), Qt::CaseInsensitive) == 0)
            m_blocks.append(MarkdownBlock::mermaid(code));
        else
            m_blocks.append(MarkdownBlock::codeBlock(code, m_codeLanguage));
    }

    // Tries three layouts in turn: several lines that are all short become a paragraph each, other
    // groups of lines stay one paragraph with its line breaks, and a single line goes through the
    // re-split.
    void flushParagraph()
    {
        if (m_paragraphLines.isEmpty())
            return;
        const QStringList pending = m_paragraphLines;
        // Cleared before any block is added, so each return below leaves no lines behind to be
        // added twice.
        m_paragraphLines.clear();

        QStringList nonEmpty;
        for (const QString &line : pending) {
            const QString trimmed = TextKit::trimWhitespaceAndNewlines(line);
            if (!trimmed.isEmpty())
                nonEmpty.append(trimmed);
        }
        // One long line is enough to keep the group together: three lines of 10 characters give
        // three paragraphs, but with a line of 40 among them they give one.
        if (nonEmpty.size() >= 2 && std::all_of(nonEmpty.begin(), nonEmpty.end(), isShortLine)) {
            for (const QString &line : nonEmpty)
                m_blocks.append(MarkdownBlock::paragraph(line));
            return;
        }
        if (pending.size() > 1) {
            m_blocks.append(MarkdownBlock::paragraph(pending.join(u'\n')));
            return;
        }
        const QString &line = pending.first();
        const QList<SplitSegment> segments = smartSplit(line);
        if (segments.size() < 2) {
            m_blocks.append(MarkdownBlock::paragraph(line));
            return;
        }
        for (const SplitSegment &segment : segments) {
            switch (segment.kind) {
            case SplitSegment::Kind::Heading:
                // Level 2, the same as a date line found by step().
                m_blocks.append(MarkdownBlock::heading(2, segment.text));
                break;
            case SplitSegment::Kind::BulletItem:
                m_blocks.append(MarkdownBlock::bulletItem(segment.text));
                break;
            case SplitSegment::Kind::Paragraph:
                m_blocks.append(MarkdownBlock::paragraph(segment.text));
                break;
            }
        }
    }

    const QStringList m_lines;
    qsizetype m_index = 0;
    QList<MarkdownBlock> m_blocks;
    // Trimmed lines, none of them empty, waiting for flushParagraph().
    QStringList m_paragraphLines;
    QStringList m_codeLines;
    // Set when a fence opens and absent when the fence names no language.
    std::optional<QString> m_codeLanguage;
    bool m_fenceOpen = false;
};

} // namespace

QList<MarkdownBlock> MarkdownBlockParser::parseBlocks(const QString &text)
{
    return BlockScanner(text).run();
}

QStringList MarkdownBlockParser::mermaidCodes(const QString &text)
{
    // Runs a full parse, so a diagram counts here exactly when it would be a block of its own.
    QStringList sources;
    for (const MarkdownBlock &block : parseBlocks(text)) {
        if (block.kind == MarkdownBlock::Kind::Mermaid)
            sources.append(block.text);
    }
    return sources;
}

QList<MarkdownBlock> MarkdownBlockParser::displayBlocks(const QString &body)
{
    return displayBlocks(body, MarkdownRenderCache::shared());
}

QList<MarkdownBlock> MarkdownBlockParser::displayBlocks(const QString &body, MarkdownRenderCache &cache)
{
    const QString shown = MemoTextSanitizer::removingAttachmentPlaceholders(body, false);
    // The cache is asked with the cleaned text, so bodies that differ only in their placeholders
    // lead to the same request. The lambda refers to a local string and must not outlive this
    // call.
    return cache.blocks(shown, [&shown] { return parseBlocks(shown); });
}
