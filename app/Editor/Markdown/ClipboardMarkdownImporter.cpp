/*
 * Turns clipboard HTML into Markdown by a chain of rewrites over the whole text, with RTF as the
 * second choice. Each step converts one kind of element and leaves the other markup for the steps
 * after it; at the end the leftover tags go and the references are decoded. Since every step reads
 * what the one before it wrote, the order of the steps decides the result. Text that a step has
 * decoded is escaped again before it goes back, and fenced code waits in a vault until the end.
 */
#include "Editor/Markdown/ClipboardMarkdownImporter.h"

#include "Core/Extensions/TextKit.h"
#include "Editor/Markdown/HtmlTagScanner.h"
#include "Editor/Markdown/MarkdownRegexKit.h"
#include "Editor/Markdown/MarkdownTextKit.h"
#include "Editor/Markdown/RtfPlainTextReader.h"

#include <QMimeData>
#include <functional>

namespace ClipboardMarkdownImporter {

namespace {

const QString lineFeed = QStringLiteral("\n");

const QRegularExpression &lineBreakTag()
{
    static const QRegularExpression pattern = MarkdownRegexKit::regex(QStringLiteral("(?is)<br\\s*/?>"));
    return pattern;
}

QString replacedEveryMatch(const QString &text, const QRegularExpression &pattern, const QString &replacement)
{
    QString result = text;
    return result.replace(pattern, replacement);
}

using Element = HtmlTagScanner::Element;

// Every element of the given names replaced by what `rewrite` makes of it.
QString rewriteEach(const QString &text, const QStringList &names,
                    const std::function<QString(const Element &)> &rewrite,
                    const std::function<QStringList(const QString &)> &closingTags = {})
{
    // The wrapper returns a value for every element, so none is declined; an element without a
    // closing tag still stays as it is, because the scanner does not report it.
    const auto always = [&rewrite](const Element &element) { return std::optional<QString>(rewrite(element)); };
    return HtmlTagScanner::rewriteElements(text, names, always, closingTags);
}

QString withoutTags(const QString &html)
{
    return HtmlTagScanner::removeTags(html);
}

// Text taken out of the markup is decoded once; before it goes back among the markup it
// is escaped again, so that the final decoding restores it exactly and the later tag
// rewrites never see a decoded "<" as a tag ("std::vector&lt;int&gt;" stays whole).
QString escapedForMarkup(const QString &plain)
{
    QString escaped;
    escaped.reserve(plain.size());
    for (const QChar c : plain) {
        if (c == u'&')
            escaped += QStringLiteral("&amp;");
        else if (c == u'<')
            escaped += QStringLiteral("&lt;");
        else if (c == u'>')
            escaped += QStringLiteral("&gt;");
        else
            escaped += c;
    }
    return escaped;
}

// The plain text of a captured piece of markup: line-break tags become line breaks, other
// tags go, references are decoded, the ends trimmed.
QString cleanedText(const QString &html)
{
    // Without a "<" there is no tag to find, so only decoding and trimming are left to do.
    if (!html.contains(u'<'))
        return TextKit::trimWhitespaceAndNewlines(decodeEntities(html));
    // Breaks have to be converted before the tags go, or "a<br>b" would run together as "ab".
    const QString withLineBreaks = replacedEveryMatch(html, lineBreakTag(), lineFeed);
    // Tags are removed before decoding, so that "&lt;b&gt;" comes out as the text "<b>" and is not
    // taken for a tag.
    return TextKit::trimWhitespaceAndNewlines(decodeEntities(withoutTags(withLineBreaks)));
}

QString cleanedMarkup(const QString &html)
{
    return escapedForMarkup(cleanedText(html));
}

// Group 1 of the first match; nothing when the pattern does not match or has no group.
std::optional<QString> firstCapture(const QRegularExpression &pattern, const QString &text)
{
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch() || pattern.captureCount() < 1)
        return std::nullopt;
    return match.captured(1);
}

// Fenced code blocks are set aside while the rest is rewritten, behind a token on a line
// of its own, and put back last: their text is neither rewritten nor decoded a second
// time, and their indentation and blank lines survive the final clean-up.
class CodeBlockVault {
public:
    // The token character is a private-use character the text does not hold; should it
    // hold them all, the first one is given up in the text.
    explicit CodeBlockVault(QString &html)
    {
        constexpr char16_t first = 0xE000;
        constexpr char16_t last = 0xF8FF;
        QList<bool> used(last - first + 1, false);
        for (const QChar c : std::as_const(html)) {
            if (c.unicode() >= first && c.unicode() <= last)
                used[c.unicode() - first] = true;
        }
        // Position 0 in the list stands for U+E000, so a text that holds U+E000 but not U+E001
        // gets U+E001 as its token character.
        const qsizetype free = used.indexOf(false);
        m_sentinel = QChar(char16_t(first + (free < 0 ? 0 : free)));
        // This is why the constructor takes the text by non-const reference: once the character is
        // replaced in it, the text has no character left that restore() could mistake for a token.
        if (free < 0)
            html.replace(m_sentinel, QChar::ReplacementCharacter);
    }

    // The token is the block's index between two token characters. It holds no "<", "&", blank or
    // line break, so tag removal, decoding and line trimming pass over it unchanged.
    QString store(const QString &fencedBlock)
    {
        m_blocks.append(fencedBlock);
        return m_sentinel + QString::number(m_blocks.size() - 1) + m_sentinel;
    }

    QString restore(const QString &text) const
    {
        if (m_blocks.isEmpty())
            return text;
        QString result;
        qsizetype copied = 0;
        // `copied` is the end of the last token handled. Blocks go straight into the result and
        // are not searched again, so a token character inside a block stays part of its text.
        for (qsizetype open = text.indexOf(m_sentinel); open >= 0; open = text.indexOf(m_sentinel, copied)) {
            const qsizetype close = text.indexOf(m_sentinel, open + 1);
            // A token character without a partner is ordinary text and is copied with the rest
            // below.
            if (close < 0)
                break;
            bool ok = false;
            const qsizetype index = QStringView(text).mid(open + 1, close - open - 1).toLongLong(&ok);
            result += QStringView(text).mid(copied, open - copied);
            // A pair that does not enclose the index of a stored block is dropped together with
            // what stands between its two characters.
            result += ok && index >= 0 && index < m_blocks.size() ? m_blocks.at(index) : QString();
            copied = close + 1;
        }
        result += QStringView(text).mid(copied);
        return result;
    }

private:
    // Chosen once in the constructor; store() and restore() must use the same character, or the
    // tokens would stay in the text.
    QChar m_sentinel;
    // The index in this list is the number in the token, so blocks are only appended, not removed
    // or reordered.
    QStringList m_blocks;
};

QString replaceCodeBlocks(const QString &text, CodeBlockVault &vault)
{
    // Applied to the content of the pre element, thus to the tags inside it: class="hljs
    // language-c++" gives the fence "```c++". Without a match the name is empty and the fence
    // stands alone.
    static const QRegularExpression language =
        MarkdownRegexKit::regex(QStringLiteral("(?is)class\\s*=\\s*[\"'][^\"']*language-([A-Za-z0-9_+-]+)"));
    return rewriteEach(text, {QStringLiteral("pre")}, [&vault](const Element &element) {
        const QString content = element.content.toString();
        const QString name = TextKit::trimWhitespaceAndNewlines(firstCapture(language, content).value_or(QString()));
        // Tags go first and references are decoded afterwards, so that "&lt;int&gt;" in the code
        // ends as "<int>" instead of being removed. This is the only decoding the code gets, since
        // the final one sees just the token.
        const QString code = MarkdownTextKit::trimNewlines(decodeEntities(withoutTags(content)));
        const QString fence = QStringLiteral("```");
        // The line feeds on both sides put the token on its own line, so the restored fence starts
        // at the beginning of a line.
        return lineFeed + vault.store(fence + name + lineFeed + code + lineFeed + fence) + lineFeed;
    });
}

// The contents of every element of the given names, in order.
QStringList elementContents(const QString &html, const QStringList &names,
                            const std::function<QStringList(const QString &)> &closingTags = {})
{
    QStringList contents;
    // The scan serves only to visit the elements: the rewritten text is discarded, and each
    // content is copied out of the view as it passes.
    const auto collect = [&contents](const Element &element) {
        contents.append(element.content.toString());
        return QString();
    };
    rewriteEach(html, names, collect, closingTags);
    return contents;
}

QString tableLine(const QStringList &cells)
{
    return QStringLiteral("| ") + cells.join(QStringLiteral(" | ")) + QStringLiteral(" |");
}

QString markdownTable(const QString &tableHtml)
{
    static const QStringList cellNames = {QStringLiteral("th"), QStringLiteral("td")};
    // A cell ends at the first closing cell tag of either kind.
    const auto cellClosers = [](const QString &) {
        return QStringList{QStringLiteral("</th>"), QStringLiteral("</td>")};
    };
    QList<QStringList> rows;
    for (const QString &rowContent : elementContents(tableHtml, {QStringLiteral("tr")})) {
        QStringList cells;
        for (const QString &cellContent : elementContents(rowContent, cellNames, cellClosers)) {
            // The plain text is needed here, not the escaped form: only after decoding do "|"
            // characters written as references show up. "a&#124;b" becomes "a|b" and then "a\|b",
            // which stays one cell.
            QString text = cleanedText(cellContent);
            // A table row is a single line, so a break inside a cell has to become a space.
            text.replace(u'\n', u' ');
            text.replace(QStringLiteral("|"), QStringLiteral("\\|"));
            // Escaping comes last because the finished table goes back among markup that is still
            // to be scanned and decoded.
            cells.append(escapedForMarkup(TextKit::trimWhitespaceAndNewlines(text)));
        }
        if (!cells.isEmpty())
            rows.append(cells);
    }
    // A table without any cell is replaced by nothing, including text that stood outside its
    // cells.
    if (rows.isEmpty())
        return QString();
    // The first row is the header and sets the width. With rows of 2, 3 and 1 cells, the second is
    // cut to 2 and the third is filled up to 2 with an empty cell.
    const qsizetype columns = rows.first().size();
    QStringList lines;
    for (qsizetype r = 0; r < rows.size(); ++r) {
        QStringList cells = rows.at(r).mid(0, columns);
        while (cells.size() < columns)
            cells.append(QString());
        lines.append(tableLine(cells));
        // Pipe tables need this line directly below the header to be read as tables; two columns
        // give "| --- | --- |".
        if (r == 0)
            lines.append(tableLine(QStringList(columns, QStringLiteral("---"))));
    }
    return lineFeed + lines.join(lineFeed) + lineFeed;
}

QString replaceTables(const QString &text)
{
    return rewriteEach(text, {QStringLiteral("table")},
                       [](const Element &element) { return markdownTable(element.whole.toString()); });
}

QString replaceHeadings(const QString &text)
{
    static const QStringList headings = {QStringLiteral("h1"), QStringLiteral("h2"), QStringLiteral("h3"),
                                         QStringLiteral("h4"), QStringLiteral("h5"), QStringLiteral("h6")};
    return rewriteEach(text, headings, [](const Element &element) {
        // The name is the listed one, not the spelling in the text, so its second character is a
        // digit from 1 to 6: "<H3>" arrives as "h3" and gives "###".
        const int level = element.name.at(1).digitValue();
        return lineFeed + QString(level, u'#') + u' ' + cleanedMarkup(element.content.toString()) + lineFeed;
    });
}

QString replaceBlockquotes(const QString &text)
{
    return rewriteEach(text, {QStringLiteral("blockquote")}, [](const Element &element) {
        // Blank lines are collapsed before the prefix is added, because a line that starts with
        // ">" no longer counts as empty in the final clean-up. Links and emphasis inside the quote
        // lose their tags here and keep their text; references stay encoded for the final
        // decoding.
        QStringList lines = normalizeBlankLines(withoutTags(element.content.toString())).split(u'\n');
        for (QString &line : lines)
            line.prepend(QStringLiteral("> "));
        return lineFeed + lines.join(lineFeed) + lineFeed;
    });
}

QString replaceLists(const QString &text)
{
    // Only the items are converted. The list tags around them go with the last tag removal, so
    // ordered and unordered items alike get "- ". Tags inside an item go here, before the link and
    // emphasis steps: "<li><b>x</b></li>" gives "- x".
    return rewriteEach(text, {QStringLiteral("li")}, [](const Element &element) {
        return lineFeed + QStringLiteral("- ") + cleanedMarkup(element.content.toString());
    });
}

QString replaceLinks(const QString &text)
{
    // Within the opening tag: the last quoted href (the attributes before it are skipped
    // greedily), then anything up to ">". An anchor without one is left to lose its tags.
    static const QRegularExpression target =
        MarkdownRegexKit::regex(QStringLiteral("(?is)^<a\\b[^>]*href\\s*=\\s*[\"']([^\"']+)[\"'][^>]*>$"));
    const auto rewrite = [](const Element &element) -> std::optional<QString> {
        const QRegularExpressionMatch href = target.match(element.openingTag);
        if (!href.hasMatch())
            return std::nullopt;
        // Decoded and escaped again like other text: "?a=1&amp;b=2" passes through unchanged, and
        // the final decoding makes it "?a=1&b=2".
        const QString destination = escapedForMarkup(decodeEntities(href.captured(1)));
        const QString label = cleanedMarkup(element.content.toString());
        // A link without text, such as one around an image, is written as its bare destination.
        return label.isEmpty() ? destination : u'[' + label + QStringLiteral("](") + destination + u')';
    };
    // Calls the scanner directly because this rewrite can decline an element, which rewriteEach()
    // does not allow.
    return HtmlTagScanner::rewriteElements(text, {QStringLiteral("a")}, rewrite);
}

// Bold, italic and inline code: the cleaned content between two markers.
QString replaceInlineElements(const QString &text, const QStringList &names, const QString &marker)
{
    return rewriteEach(text, names, [&marker](const Element &element) {
        return marker + cleanedMarkup(element.content.toString()) + marker;
    });
}

// "&#" digits ";" at the start of the text: the scalar and the reference's length. A
// number beyond 64 bits, above U+10FFFF or naming a surrogate is no reference.
std::optional<std::pair<char32_t, qsizetype>> decimalReference(QStringView text)
{
    if (!text.startsWith(u"&#"))
        return std::nullopt;
    qsizetype end = 2;
    while (end < text.size() && text.at(end).isDigit())
        ++end;
    // No digit at all ends here too, which also leaves out hexadecimal references: in "&#x41;" the
    // loop stops at once at the "x".
    if (end == 2 || end >= text.size() || text.at(end) != u';')
        return std::nullopt;
    const std::optional<qint64> value = MarkdownTextKit::parseDecimal(text.mid(2, end - 2));
    if (!value || *value > 0x10FFFF || (*value >= 0xD800 && *value <= 0xDFFF))
        return std::nullopt;
    // The length counts "&#" and ";" as well: for "&#65;" the digits end at index 4, which gives
    // the scalar 65 and the length 5.
    return std::pair{char32_t(*value), end + 1};
}

} // namespace

std::optional<QString> markdown(const QMimeData &clipboard)
{
    if (clipboard.hasHtml()) {
        // HTML that is too long or comes out empty does not end the search; the RTF formats are
        // tried next.
        if (std::optional<QString> converted = markdownFromHtml(clipboard.html()))
            return converted;
    }
    // Linux applications name RTF in more than one way.
    static const QStringList rtfTypes = {QStringLiteral("text/rtf"), QStringLiteral("application/rtf"),
                                         QStringLiteral("text/richtext")};
    for (const QString &type : rtfTypes) {
        if (!clipboard.hasFormat(type))
            continue;
        const std::optional<QString> plain = RtfPlainTextReader::plainText(clipboard.data(type));
        // The first RTF type present decides. If it cannot be read or holds no text, the remaining
        // types are not tried.
        if (!plain)
            return std::nullopt;
        const QString trimmed = TextKit::trimWhitespaceAndNewlines(*plain);
        if (trimmed.isEmpty())
            return std::nullopt;
        return trimmed;
    }
    return std::nullopt;
}

std::optional<QString> markdownFromHtml(const QString &html)
{
    if (html.size() > maximumHtmlLength)
        return std::nullopt;
    static const QStringList paragraphTags = {
        QStringLiteral("p"),  QStringLiteral("div"),  QStringLiteral("section"),  QStringLiteral("article"),
        QStringLiteral("/p"), QStringLiteral("/div"), QStringLiteral("/section"), QStringLiteral("/article")};

    QString text = htmlFragment(html);
    // The pair has to go before the single "\r", or each "\r\n" would turn into two line breaks.
    text.replace(QStringLiteral("\r\n"), lineFeed);
    text.replace(u'\r', u'\n');
    // Built after the cut to the fragment and before the first rewrite, because it picks its token
    // character from the text as it stands here and may alter that text.
    CodeBlockVault vault(text);
    const auto dropped = [](const Element &) { return QString(); };
    // Removed together with their content and ahead of all other steps; plain tag removal would
    // leave the script and style source behind as pasted text.
    text = rewriteEach(text, {QStringLiteral("script"), QStringLiteral("style")}, dropped);
    // Code comes before the other conversions, so that markup inside a pre element is not turned
    // into Markdown.
    text = replaceCodeBlocks(text, vault);
    text = replaceTables(text);
    text = replaceHeadings(text);
    text = HtmlTagScanner::replaceTags(text, {QStringLiteral("hr")}, QStringLiteral("\n---\n"));
    // Has to come before the quotes, which strip their remaining tags without putting a line break
    // in their place.
    text = replacedEveryMatch(text, lineBreakTag(), lineFeed);
    text = replaceBlockquotes(text);
    text = replaceLists(text);
    text = replaceLinks(text);
    // Bold comes before italic, and each step strips the tags inside its element.
    // "<i><b>x</b></i>" first becomes "<i>**x**</i>" and then "***x***", while "<b><i>x</i></b>"
    // gives "**x**".
    text = replaceInlineElements(text, {QStringLiteral("strong"), QStringLiteral("b")}, QStringLiteral("**"));
    text = replaceInlineElements(text, {QStringLiteral("em"), QStringLiteral("i")}, QStringLiteral("*"));
    text = replaceInlineElements(text, {QStringLiteral("code")}, QStringLiteral("`"));
    // Opening and closing tags each become a line feed, and the surplus is collapsed below:
    // "<p>a</p><p>b</p>" gives "a", one empty line and "b".
    text = HtmlTagScanner::replaceTags(text, paragraphTags, lineFeed);
    // The last tag removal must come before the decoding, or text that was escaped on the way,
    // such as "&lt;int&gt;", would vanish as a tag.
    text = withoutTags(text);
    text = decodeEntities(text);
    text = vault.restore(normalizeBlankLines(text));
    if (text.isEmpty())
        return std::nullopt;
    return text;
}

QString htmlFragment(const QString &html)
{
    static const QString startMarker = QStringLiteral("<!--StartFragment-->");
    static const QString endMarker = QStringLiteral("<!--EndFragment-->");
    const qsizetype start = html.indexOf(startMarker);
    if (start >= 0) {
        const qsizetype contentStart = start + startMarker.size();
        const qsizetype end = html.indexOf(endMarker);
        // A missing end marker (-1) or one that stands before the content falls through to the
        // body element. Two adjacent markers give an empty fragment.
        if (end >= contentStart)
            return html.mid(contentStart, end - contentStart);
    }
    const auto body = HtmlTagScanner::firstTag(html, {QStringLiteral("body")});
    if (!body)
        return html;
    // The tag comes as start and length, so their sum is the first position after its ">".
    const qsizetype contentStart = body->first + body->second;
    const qsizetype bodyEnd = html.indexOf(QStringLiteral("</body>"), contentStart, Qt::CaseInsensitive);
    if (bodyEnd < 0)
        return html;
    return html.mid(contentStart, bodyEnd - contentStart);
}

QString decodeEntities(const QString &text)
{
    static const std::pair<QString, QString> named[] = {
        {QStringLiteral("&nbsp;"), QStringLiteral(" ")}, {QStringLiteral("&amp;"), QStringLiteral("&")},
        {QStringLiteral("&lt;"), QStringLiteral("<")},   {QStringLiteral("&gt;"), QStringLiteral(">")},
        {QStringLiteral("&quot;"), QStringLiteral("\"")}, {QStringLiteral("&#39;"), QStringLiteral("'")},
    };
    if (!text.contains(u'&'))
        return text;
    QString result;
    result.reserve(text.size());
    qsizetype i = 0;
    while (i < text.size()) {
        const qsizetype amp = text.indexOf(u'&', i);
        if (amp < 0) {
            result += QStringView(text).mid(i);
            break;
        }
        result += QStringView(text).mid(i, amp - i);
        i = amp;
        // The names are compared at this "&" only, with exact letter case and including the
        // semicolon.
        const auto name = std::find_if(std::begin(named), std::end(named), [&](const auto &entry) {
            return QStringView(text).mid(amp).startsWith(entry.first);
        });
        if (name != std::end(named)) {
            result += name->second;
            i += name->first.size();
            continue;
        }
        if (const auto reference = decimalReference(QStringView(text).mid(amp))) {
            const char32_t scalar = reference->first;
            // A scalar above U+FFFF becomes two UTF-16 units: "&#128512;" adds a surrogate pair.
            result += QString::fromUcs4(&scalar, 1);
            i += reference->second;
            continue;
        }
        // An "&" that starts no known reference is copied alone and the scan goes on right after
        // it, so "&copy;" comes out unchanged.
        result += u'&';
        ++i;
    }
    return result;
}

QString normalizeBlankLines(const QString &text)
{
    QStringList kept;
    for (const QString &line : MarkdownTextKit::splitAtNewlines(text)) {
        const QString trimmed = TextKit::trimSpacesAndTabs(line);
        // A line of blanks counts as empty, since it is compared after trimming: "a", "", "  ",
        // "b" keeps one empty line. An empty line at the very start is let in and goes with the
        // final trim.
        if (trimmed.isEmpty() && !kept.isEmpty() && kept.last().isEmpty())
            continue;
        kept.append(trimmed);
    }
    return TextKit::trimWhitespaceAndNewlines(kept.join(u'\n'));
}

} // namespace ClipboardMarkdownImporter
