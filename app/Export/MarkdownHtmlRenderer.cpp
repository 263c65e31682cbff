/*
 * Converts Markdown to HTML in a single pass over its lines. render feeds the split text to
 * renderLines and joins the blocks collected in m_output. For each line the first matching kind
 * wins, so the order of the tests matters, and three things carry over from line to line: an open
 * code fence with its gathered lines, an open list, and an open checklist. Text inside a block
 * goes through inlineHtml, which escapes it before adding any tag; code lines are only escaped.
 */
#include "Export/MarkdownHtmlRenderer.h"

#include "Core/Extensions/TextKit.h"
#include "Core/MarkdownTableParser.h"
#include "Core/PatternKit.h"
#include "Export/HtmlEscaping.h"

#include <QRegularExpression>
#include <optional>

namespace {

// The patterns read as written: "." stops at every line end (a carriage return left at a
// line's end included), "$" may stand before one final line end, \d and \s are Unicode.
// A pattern that does not compile switches its step off.
const std::optional<QRegularExpression> &boldPattern()
{
    // Compiled once, on the first call, and shared afterwards. The lazy "+?" stops at the nearest
    // closing marker, so "**a** b **c**" becomes two bold parts and not one long one.
    static const auto pattern = PatternKit::compile(QStringLiteral("\\*\\*(.+?)\\*\\*"));
    return pattern;
}

const std::optional<QRegularExpression> &italicPattern()
{
    static const auto pattern = PatternKit::compile(QStringLiteral("\\*(.+?)\\*"));
    return pattern;
}

const std::optional<QRegularExpression> &codeSpanPattern()
{
    static const auto pattern = PatternKit::compile(QStringLiteral("`(.+?)`"));
    return pattern;
}

const std::optional<QRegularExpression> &linkPattern()
{
    // Group 1 is the label and group 2 the target; linksAsHtml reads them by these numbers.
    static const auto pattern = PatternKit::compile(QStringLiteral("\\[(.+?)\\]\\((.+?)\\)"));
    return pattern;
}

// Digits, a full stop, one white space, the item text.
const std::optional<QRegularExpression> &numberedItemPattern()
{
    static const auto pattern = PatternKit::compile(QStringLiteral("^(\\d+)\\.\\s(.+)$"));
    return pattern;
}

// A scheme as a URL parser reads it: a letter, then letters, digits, "+", "." or "-", then ":".
const std::optional<QRegularExpression> &schemePattern()
{
    static const auto pattern = PatternKit::compile(QStringLiteral("^([A-Za-z][A-Za-z0-9+.\\-]*):"));
    return pattern;
}

QString unescapeAngleBrackets(QString text)
{
    // This undoes HtmlEscaping::angleBrackets in reverse order, the ampersand last. A typed "&lt;"
    // arrives as "&amp;lt;" and must come back as "&lt;"; with the ampersand first it would end up
    // as "<".
    text.replace(QLatin1String("&lt;"), QLatin1String("<"));
    text.replace(QLatin1String("&gt;"), QLatin1String(">"));
    text.replace(QLatin1String("&amp;"), QLatin1String("&"));
    return text;
}

// A link target has already been through the bold, italic and code steps; their markers
// come back so the target is the text the writer typed, never markup inside an attribute.
QString withInlineMarkersRestored(QString target)
{
    target.replace(QLatin1String("<strong>"), QLatin1String("**"));
    target.replace(QLatin1String("</strong>"), QLatin1String("**"));
    target.replace(QLatin1String("<em>"), QLatin1String("*"));
    target.replace(QLatin1String("</em>"), QLatin1String("*"));
    target.replace(QLatin1String("<code>"), QLatin1String("`"));
    target.replace(QLatin1String("</code>"), QLatin1String("`"));
    return target;
}

// Rebuilds the text match by match: `copied` marks where the handled part ends, so the text
// between two links is taken over unchanged and the rest is appended after the loop. The input is
// already escaped, which is why the label goes in as it is and may carry bold, italic or code
// tags.
QString linksAsHtml(const QString &text)
{
    QString result;
    qsizetype copied = 0;
    if (!linkPattern())
        return text;
    auto matches = linkPattern()->globalMatch(text);
    while (matches.hasNext()) {
        const QRegularExpressionMatch match = matches.next();
        result += QStringView(text).mid(copied, match.capturedStart() - copied);
        const QString label = match.captured(1);
        const QString target = withInlineMarkersRestored(match.captured(2));
        // The check sees the unescaped target because a browser decodes the entities in an href
        // before it reads the scheme. The link itself is written with the escaped form.
        if (MarkdownHtmlRenderer::isAllowedLinkTarget(unescapeAngleBrackets(target))) {
            // The target is already free of "&", "<" and ">"; only the quote remains.
            QString href = target;
            href.replace(QLatin1Char('"'), QLatin1String("&quot;"));
            result += QLatin1String("<a href=\"") + href + QLatin1String("\">") + label + QLatin1String("</a>");
        } else {
            // A refused target leaves only its label, as ordinary text.
            result += label;
        }
        copied = match.capturedEnd();
    }
    result += QStringView(text).mid(copied);
    return result;
}

bool beginsWith(const QString &text, const char *prefix)
{
    return text.startsWith(QLatin1String(prefix));
}

// Accepts dashes, stars and spaces in any mix from three characters on, so "---" and "* * *" both
// count. The caller passes trimmed text, so a line of spaces alone does not get here.
bool isThematicBreak(const QString &trimmed)
{
    if (trimmed.size() < 3)
        return false;
    for (const QChar c : trimmed)
        if (c != QLatin1Char('-') && c != QLatin1Char('*') && c != QLatin1Char(' '))
            return false;
    return true;
}

} // namespace

QString MarkdownHtmlRenderer::render(const QString &markdown, Mode mode)
{
    // A fresh renderer for each call, so no open list or fence is carried from one text to the
    // next.
    MarkdownHtmlRenderer renderer(mode);
    renderer.renderLines(markdown.split(QLatin1Char('\n')));
    return renderer.m_output.join(QLatin1Char('\n'));
}

QString MarkdownHtmlRenderer::inlineHtml(const QString &text)
{
    // Escaping has to come first: typed tags turn into visible text, while the tags added by the
    // steps below stay markup.
    QString html = HtmlEscaping::angleBrackets(text);
    // Bold runs before italic. The other way round, "**a**" would match the italic pattern as
    // "**a*" and come out as "<em>*a</em>*".
    if (boldPattern())
        html.replace(*boldPattern(), QStringLiteral("<strong>\\1</strong>"));
    if (italicPattern())
        html.replace(*italicPattern(), QStringLiteral("<em>\\1</em>"));
    if (codeSpanPattern())
        html.replace(*codeSpanPattern(), QStringLiteral("<code>\\1</code>"));
    return linksAsHtml(html);
}

bool MarkdownHtmlRenderer::isAllowedLinkTarget(const QString &target)
{
    // Browsers drop tabs and line breaks inside a URL and control characters before it. Removing
    // them here first means a scheme split by a tab is read whole, as the browser would read it.
    QString compact;
    compact.reserve(target.size());
    for (const QChar c : target)
        if (c.unicode() > 0x20 && c.unicode() != 0x7F)
            compact += c;
    // Without the pattern no scheme can be told, so every target is refused and links shrink to
    // their labels.
    if (!schemePattern())
        return false;
    const QRegularExpressionMatch scheme = schemePattern()->match(compact);
    // No scheme means a relative target, such as "notes/a.html" or "#top", which is allowed.
    if (!scheme.hasMatch())
        return true;
    // Schemes ignore case, so "HTTPS:" passes like "https:".
    const QString name = scheme.captured(1).toLower();
    return name == QLatin1String("http") || name == QLatin1String("https") || name == QLatin1String("mailto");
}

void MarkdownHtmlRenderer::renderLines(const QStringList &lines)
{
    for (qsizetype index = 0; index < lines.size(); ++index) {
        const QString &line = lines.at(index);
        // Block kinds are recognised on the trimmed line, so indentation does not matter to them;
        // code lines keep the raw one.
        const QString trimmed = TextKit::trimSpacesAndTabs(line);

        // Fences are tested before everything else, even inside code, or a block could never be
        // closed. Whatever follows the three backticks on the line, such as a language name, is
        // dropped.
        if (beginsWith(trimmed, "```")) {
            if (m_inCode)
                emitCodeBlock();
            else
                closeList();
            m_inCode = !m_inCode;
            continue;
        }
        if (m_inCode) {
            // The raw line is stored, since leading spaces are part of the code.
            m_codeLines.append(line);
            continue;
        }
        if (trimmed.isEmpty()) {
            closeList();
            continue;
        }
        if (const auto table = MarkdownTableParser::parse(lines, index)) {
            closeList();
            m_output.append(tableHtml(table->table));
            // The loop's own increment follows, so stepping back by one makes the next round start
            // exactly at nextIndex.
            index = table->nextIndex - 1;
            continue;
        }
        // The space after the marks is required: "#tag" matches none of the three headings and
        // ends up as a paragraph.
        if (beginsWith(trimmed, "### ")) {
            closeList();
            m_output.append(headingHtml(3, trimmed.mid(4)));
        } else if (beginsWith(trimmed, "## ")) {
            closeList();
            m_output.append(headingHtml(2, trimmed.mid(3)));
        } else if (beginsWith(trimmed, "# ")) {
            closeList();
            m_output.append(headingHtml(1, trimmed.mid(2)));
        } else if (isThematicBreak(trimmed)) {
            // Rules are tested before bullets; otherwise "- - -" would become a list item holding
            // "- -".
            closeList();
            m_output.append(QStringLiteral("<hr>"));
        } else if (beginsWith(trimmed, "- [ ] ") || beginsWith(trimmed, "- [x] ") || beginsWith(trimmed, "- [X] ")) {
            // A checklist and a plain list are never open together: whichever starts calls
            // closeList first, which ends the other. Checklist lines are tested ahead of plain
            // bullets because they start with "- " as well. A bare "- [ ]" has lost its trailing
            // space to the trim, so it does become a plain bullet.
            if (!m_inChecklist) {
                closeList();
                m_output.append(QStringLiteral("<ul class=\"checklist\">"));
                m_inChecklist = true;
            }
            const bool checked = beginsWith(trimmed, "- [x]") || beginsWith(trimmed, "- [X]");
            m_output.append(QLatin1String("<li><input type=\"checkbox\" ")
                            + QLatin1String(checked ? "checked disabled" : "disabled") + QLatin1String(">")
                            + inlineHtml(TextKit::trimSpacesAndTabs(trimmed.mid(5))) + QLatin1String("</li>"));
        } else if (beginsWith(trimmed, "- ") || beginsWith(trimmed, "* ")) {
            // Neighbouring items of the same kind share one list; a change from numbered to
            // bulleted closes the old list and opens a new one.
            if (m_listTag != QLatin1String("ul")) {
                closeList();
                m_output.append(QStringLiteral("<ul>"));
                m_listTag = QStringLiteral("ul");
            }
            m_output.append(QLatin1String("<li>") + inlineHtml(trimmed.mid(2)) + QLatin1String("</li>"));
        } else if (const auto item =
                       numberedItemPattern() ? numberedItemPattern()->match(trimmed) : QRegularExpressionMatch();
                   item.hasMatch()) {
            if (m_listTag != QLatin1String("ol")) {
                closeList();
                m_output.append(QStringLiteral("<ol>"));
                m_listTag = QStringLiteral("ol");
            }
            // Only the item text is used. The typed number is dropped, and the browser numbers the
            // list from 1.
            m_output.append(QLatin1String("<li>") + inlineHtml(item.captured(2)) + QLatin1String("</li>"));
        } else if (beginsWith(trimmed, "> ")) {
            closeList();
            m_output.append(QLatin1String("<blockquote>") + inlineHtml(trimmed.mid(2))
                            + QLatin1String("</blockquote>"));
        } else {
            closeList();
            m_output.append(paragraphHtml(trimmed));
        }
    }
    // A fence never closed still shows what follows it, as one last code block.
    if (m_inCode && !m_codeLines.isEmpty())
        emitCodeBlock();
    // A list that runs to the last line has no later block to close it.
    closeList();
}

// Ends whichever list is open and does nothing when there is none, so each block kind can call it
// without checking first.
void MarkdownHtmlRenderer::closeList()
{
    if (!m_listTag.isEmpty()) {
        m_output.append(QLatin1String("</") + m_listTag + QLatin1String(">"));
        m_listTag.clear();
    }
    if (m_inChecklist) {
        m_output.append(QStringLiteral("</ul>"));
        m_inChecklist = false;
    }
}

void MarkdownHtmlRenderer::emitCodeBlock()
{
    // The code is escaped but skips inlineHtml, so stars, backticks and brackets in it stay as
    // typed.
    m_output.append(QLatin1String("<pre><code>") + HtmlEscaping::angleBrackets(m_codeLines.join(QLatin1Char('\n')))
                    + QLatin1String("</code></pre>"));
    // Emptied so that the next fence does not repeat these lines.
    m_codeLines.clear();
}

QString MarkdownHtmlRenderer::headingHtml(int level, const QString &text) const
{
    const QString tag = QLatin1Char('h') + QString::number(level);
    if (m_mode == Mode::plain)
        return QLatin1Char('<') + tag + QLatin1Char('>') + inlineHtml(text) + QLatin1String("</") + tag
            + QLatin1Char('>');
    // Level 1 gets 34 pixels, level 2 gets 28, and level 3, the only other one renderLines passes,
    // gets 23.
    const int size = level == 1 ? 34 : level == 2 ? 28 : 23;
    return QLatin1Char('<') + tag + QLatin1String(" style=\"color:#ffffff;font-size:") + QString::number(size)
        + QLatin1String("px;font-weight:850;line-height:1.35;margin:0 0 22px 0;\">") + inlineHtml(text)
        + QLatin1String("</") + tag + QLatin1Char('>');
}

QString MarkdownHtmlRenderer::paragraphHtml(const QString &text) const
{
    if (m_mode == Mode::plain)
        return QLatin1String("<p>") + inlineHtml(text) + QLatin1String("</p>");
    return QLatin1String("<p style=\"color:#f4f4f4;margin:0 0 12px 0;\">") + inlineHtml(text) + QLatin1String("</p>");
}

QString MarkdownHtmlRenderer::tableHtml(const MarkdownTable &table) const
{
    const bool styled = m_mode == Mode::clipboard;
    const QString headerOpen = styled
        ? QStringLiteral("<th style=\"padding:18px 24px;text-align:left;border-bottom:1px solid #3d3d3d;"
                         "color:#ffffff;font-weight:800;white-space:nowrap;\">")
        : QStringLiteral("<th>");
    const QString cellOpen = styled
        ? QStringLiteral("<td style=\"padding:18px 24px;text-align:left;border-bottom:1px solid #333333;"
                         "color:#f5f5f5;font-weight:650;white-space:nowrap;\">")
        : QStringLiteral("<td>");

    // The header row sets the width of every row. With three headers, a row of two cells gets an
    // empty third one, because value gives an empty string past the end, and a fourth cell is left
    // out.
    const qsizetype columns = table.headers.size();
    QString headerCells;
    for (const QString &header : table.headers)
        headerCells += headerOpen + inlineHtml(header) + QLatin1String("</th>");
    QStringList rows;
    for (const QStringList &row : table.rows) {
        QString cells;
        for (qsizetype column = 0; column < columns; ++column)
            cells += cellOpen + inlineHtml(row.value(column)) + QLatin1String("</td>");
        rows.append(QLatin1String("<tr>") + cells + QLatin1String("</tr>"));
    }
    const QString body = QLatin1String("<thead><tr>") + headerCells + QLatin1String("</tr></thead><tbody>")
        + rows.join(QLatin1Char('\n')) + QLatin1String("</tbody></table>");
    // `body` already closes the table but does not open it, so each branch supplies its own
    // opening tag; the styled one also closes the div it adds around it.
    if (!styled)
        return QLatin1String("<table>") + body;
    return QStringLiteral("<div style=\"background:#1f1f1f;border-radius:18px;padding:26px 32px;margin:16px 0;"
                          "display:inline-block;max-width:100%;\">\n<table style=\"border-collapse:collapse;"
                          "width:100%;background:#1f1f1f;color:#f4f4f4;border-radius:18px;overflow:hidden;"
                          "font-size:20px;font-weight:650;line-height:1.55;margin:16px 0;\">")
        + body + QLatin1String("\n</div>");
}
