/*
 * Turns Markdown text into styled runs in one left-to-right scan per paragraph, followed by a
 * matching pass over the emphasis delimiters. The scan gathers literal characters in a pending
 * buffer and turns code spans, autolinks, brackets and delimiter runs into nodes kept in text
 * order. Emphasis is resolved later by node index: for the inside of a link or image when its
 * bracket closes, and for whatever remains once the scan ends. Styles and links are marks on nodes
 * until the final loop builds the result. Text that fails to form a construct falls back to
 * literal characters, so malformed Markdown stays visible.
 */
#include "Editor/Markdown/MarkdownInlineParser.h"

#include "Editor/Markdown/MarkdownRegexKit.h"
#include "Editor/Markdown/MarkdownTextKit.h"

#include <QHash>
#include <QSet>
#include <vector>

namespace {

// The four stretches of printable ASCII around the digits and letters. Symbols such as "+" and "$"
// count too, so a backslash can escape them.
bool isAsciiPunctuation(char32_t c)
{
    return (c >= 0x21 && c <= 0x2F) || (c >= 0x3A && c <= 0x40) || (c >= 0x5B && c <= 0x60)
        || (c >= 0x7B && c <= 0x7E);
}

bool isUnicodeWhitespace(char32_t c)
{
    // The line end characters matter here: codePointBefore and codePointAt report "\n" at the
    // edges of the text, which makes an edge count as whitespace. The category test adds the other
    // Unicode spaces, such as the no-break space.
    return c == u'\t' || c == u'\n' || c == u'\f' || c == u'\r' || QChar::category(c) == QChar::Separator_Space;
}

bool isPunctuation(char32_t c)
{
    // The ASCII test comes on top of Unicode's because Unicode classes characters such as "$", "+"
    // and "<" as symbols, not as punctuation.
    return isAsciiPunctuation(c) || QChar::isPunct(c);
}

bool isLineEnd(QChar c)
{
    return c == u'\n' || c == u'\r';
}

bool isSpaceOrTab(QChar c)
{
    return c == u' ' || c == u'\t';
}

// The character references Markdown text of memos actually carries; others stay as written.
const QHash<QString, QString> &namedReferences()
{
    static const QHash<QString, QString> table = {
        {QStringLiteral("amp"), QStringLiteral("&")},       {QStringLiteral("lt"), QStringLiteral("<")},
        {QStringLiteral("gt"), QStringLiteral(">")},        {QStringLiteral("quot"), QStringLiteral("\"")},
        {QStringLiteral("apos"), QStringLiteral("'")},      {QStringLiteral("nbsp"), QStringLiteral("\u00A0")},
        {QStringLiteral("copy"), QStringLiteral("©")},      {QStringLiteral("reg"), QStringLiteral("®")},
        {QStringLiteral("trade"), QStringLiteral("™")},     {QStringLiteral("hellip"), QStringLiteral("…")},
        {QStringLiteral("mdash"), QStringLiteral("—")},     {QStringLiteral("ndash"), QStringLiteral("–")},
        {QStringLiteral("lsquo"), QStringLiteral("‘")},     {QStringLiteral("rsquo"), QStringLiteral("’")},
        {QStringLiteral("ldquo"), QStringLiteral("“")},     {QStringLiteral("rdquo"), QStringLiteral("”")},
        {QStringLiteral("middot"), QStringLiteral("·")},    {QStringLiteral("times"), QStringLiteral("×")},
        {QStringLiteral("divide"), QStringLiteral("÷")},    {QStringLiteral("deg"), QStringLiteral("°")},
        {QStringLiteral("yen"), QStringLiteral("¥")},       {QStringLiteral("euro"), QStringLiteral("€")},
        {QStringLiteral("pound"), QStringLiteral("£")},     {QStringLiteral("sect"), QStringLiteral("§")},
        {QStringLiteral("bull"), QStringLiteral("•")},
    };
    return table;
}

// Anchored patterns are matched against a short stretch of text from the position, never
// the whole text: a match call checks all of its subject first, so calls at many positions
// of a long text would cost the square of its length.
constexpr qsizetype referenceWindow = 48;
// Also a limit on what is recognised: an autolink longer than this, its angle brackets included,
// stays literal.
constexpr qsizetype autolinkWindow = 2048;

// The reference starting at `position` ("&…;"): its text and its length, or nothing.
std::optional<std::pair<QString, qsizetype>> characterReference(const QString &text, qsizetype position)
{
    // The longest match is 34 characters ("&", a name of 32, ";"), so it fits in the reference
    // window. The digit limits keep a number well within a uint.
    static const QRegularExpression reference = MarkdownRegexKit::regex(
        QStringLiteral("^&(?:#([0-9]{1,7})|#[xX]([0-9a-fA-F]{1,6})|([A-Za-z][A-Za-z0-9]{1,31}));"));
    const QRegularExpressionMatch match = reference.match(QStringView(text).mid(position, referenceWindow));
    if (!match.hasMatch())
        return std::nullopt;
    if (match.hasCaptured(3)) {
        // Names are looked up with their case, and an unknown one returns nothing, so the caller
        // keeps its "&" as text.
        const auto found = namedReferences().constFind(match.captured(3));
        if (found == namedReferences().constEnd())
            return std::nullopt;
        return std::pair{*found, match.capturedLength(0)};
    }
    bool ok = false;
    const uint code = match.hasCaptured(1) ? match.captured(1).toUInt(&ok, 10) : match.captured(2).toUInt(&ok, 16);
    // Zero, surrogates and numbers past the end of Unicode become the replacement character
    // U+FFFD, yet still count as a reference and use up their whole source. "&#65;" gives "A" with
    // length 5; "&#0;" gives U+FFFD with length 4.
    const bool valid = ok && code != 0 && code <= 0x10FFFF && !(code >= 0xD800 && code <= 0xDFFF);
    const char32_t scalar = valid ? char32_t(code) : char32_t(0xFFFD);
    return std::pair{QString::fromUcs4(&scalar, 1), match.capturedLength(0)};
}

// Backslash escapes and character references of a link target.
QString unescaped(const QString &text)
{
    QString out;
    for (qsizetype i = 0; i < text.size();) {
        const QChar c = text.at(i);
        // Escapes are tested before references, and both characters are skipped, so "\&amp;"
        // yields the literal "&amp;" and not "&". A backslash before anything but ASCII
        // punctuation is kept.
        if (c == u'\\' && i + 1 < text.size() && isAsciiPunctuation(text.at(i + 1).unicode())) {
            out += text.at(i + 1);
            i += 2;
        } else if (c == u'&') {
            if (const auto reference = characterReference(text, i)) {
                out += reference->first;
                i += reference->second;
            } else {
                out += c;
                ++i;
            }
        } else {
            out += c;
            ++i;
        }
    }
    return out;
}

// Style bits of a node; turned into a TextStyle once, when the runs are built.
enum NodeStyle : quint8 {
    // Distinct bits, so that nested emphasis adds up by OR: bold within italic gives 3.
    Bold = 1,
    Italic = 2,
    Code = 4,
    Strikethrough = 8,
};

// One piece of output. With `delimiter` set, `text` is unused and the output is that character
// repeated `count` times. Neighbours are linked by index, not by pointer, because the vector
// holding the nodes moves them as it grows.
struct Node {
    QString text;
    quint8 style = 0;
    int link = -1; // index into the parser's link targets
    // Delimiter runs ("*", "_", "~") keep their characters as a count, so that matched
    // delimiters can be taken away and the rest stays literal.
    char16_t delimiter = 0;
    int count = 0;
    // Stays at the length found in the text while `count` shrinks, because the rule of three is
    // judged on the full run.
    int originalCount = 0;
    bool canOpen = false;
    bool canClose = false;
    int previous = -1; // neighbouring delimiters still open to matching
    int next = -1;
};

// An opening "[" or "![" waiting for its "]". `node` is the index of the literal bracket text,
// blanked if a link or image is formed. `active` turns false once a later link has closed inside,
// so that this bracket cannot become a link around it.
struct Bracket {
    int node;
    bool image;
    bool active;
};

// Parses one stretch of text, a single time: run() uses up the position and the collected nodes.
// It keeps a reference to the text, which must outlive the parser. With `full` set, line breaks
// and the blanks around them are folded as in a paragraph; otherwise blanks stay and each line
// break is written as "\n".
class ParagraphParser {
public:
    ParagraphParser(const QString &text, bool full) : m_s(text), m_full(full) {}

    StyledText run()
    {
        while (m_pos < m_s.size())
            step();
        // The pending tail has to become a node before emphasis is resolved, or the result would
        // lose it. A bottom of -1 takes in every delimiter still open.
        flushText();
        processEmphasis(-1);
        StyledText result;
        for (const Node &node : m_nodes) {
            TextStyle style;
            style.bold = node.style & Bold;
            style.italic = node.style & Italic;
            style.code = node.style & Code;
            style.strikethrough = node.style & Strikethrough;
            if (node.link >= 0)
                style.link = m_links.at(node.link);
            // Unmatched delimiters come out here as literal characters; fully used ones have a
            // count of 0 and add nothing.
            result.append(node.delimiter ? QString(node.count, QChar(node.delimiter)) : node.text, style);
        }
        return result;
    }

private:
    // Handles the construct at m_pos and moves past at least one character, which is what ends the
    // loop in run(). Cases that leave the switch by `break` are taken as one literal character.
    void step()
    {
        const QChar c = m_s.at(m_pos);
        switch (c.unicode()) {
        case u'\\':
            escape();
            return;
        case u'`':
            codeSpan();
            return;
        case u'*':
        case u'_':
        case u'~':
            delimiterRun();
            return;
        case u'!':
            if (m_pos + 1 < m_s.size() && m_s.at(m_pos + 1) == u'[') {
                openBracket(QStringLiteral("!["), true);
                return;
            }
            break;
        case u'[':
            openBracket(QStringLiteral("["), false);
            return;
        case u']':
            closeBracket();
            return;
        case u'<':
            if (autolink())
                return;
            break;
        case u'&':
            if (const auto reference = characterReference(m_s, m_pos)) {
                m_pending += reference->first;
                m_pos += reference->second;
                return;
            }
            break;
        case u'\n':
        case u'\r':
            lineEnding(false);
            return;
        default:
            break;
        }
        m_pending += c;
        ++m_pos;
    }

    // Closes the pending literal text into a node. It has to run before another node is added or a
    // link range is marked, so that node order equals text order.
    void flushText()
    {
        if (m_pending.isEmpty())
            return;
        Node node;
        node.text = m_pending;
        m_nodes.push_back(std::move(node));
        m_pending.clear();
    }

    // Returns the index of the new node, taken after the flush because the flush may itself insert
    // one. Nodes are not erased during the parse, so the index stays good; a reference into
    // m_nodes may not survive this call.
    int addNode(const Node &node)
    {
        flushText();
        m_nodes.push_back(node);
        return int(m_nodes.size() - 1);
    }

    // Joins a surrogate pair into one code point, so that punctuation outside the basic plane is
    // classed correctly when flanking is decided.
    char32_t codePointBefore(qsizetype position) const
    {
        if (position <= 0)
            return u'\n';
        const QChar low = m_s.at(position - 1);
        if (low.isLowSurrogate() && position >= 2 && m_s.at(position - 2).isHighSurrogate())
            return QChar::surrogateToUcs4(m_s.at(position - 2), low);
        return low.unicode();
    }

    char32_t codePointAt(qsizetype position) const
    {
        if (position >= m_s.size())
            return u'\n';
        const QChar high = m_s.at(position);
        if (high.isHighSurrogate() && position + 1 < m_s.size() && m_s.at(position + 1).isLowSurrogate())
            return QChar::surrogateToUcs4(high, m_s.at(position + 1));
        return high.unicode();
    }

    void escape()
    {
        if (m_pos + 1 < m_s.size()) {
            const QChar next = m_s.at(m_pos + 1);
            // A backslash at a line end is a hard break. The position moves on to the line end
            // first, because lineEnding() expects to stand on it.
            if (isLineEnd(next)) {
                ++m_pos;
                lineEnding(true);
                return;
            }
            if (isAsciiPunctuation(next.unicode())) {
                m_pending += next;
                m_pos += 2;
                return;
            }
        }
        // Before any other character, or at the end of the text, the backslash is literal; the
        // following character gets its own step.
        m_pending += u'\\';
        ++m_pos;
    }

    // Consumes one line end at m_pos, with "\r\n" counting as one. In full mode the trailing
    // blanks already in the pending text are removed, and two or more spaces among them make a
    // hard break: "a  \nb" keeps a "\n", while "a\nb" becomes "a b". Tabs are removed but not
    // counted.
    void lineEnding(bool hardBreak)
    {
        if (m_full) {
            int spaces = 0;
            while (!m_pending.isEmpty() && isSpaceOrTab(m_pending.back())) {
                if (m_pending.back() == u' ')
                    ++spaces;
                m_pending.chop(1);
            }
            m_pending += (hardBreak || spaces >= 2) ? u'\n' : u' ';
        } else {
            m_pending += u'\n';
        }
        if (m_s.at(m_pos) == u'\r' && m_pos + 1 < m_s.size() && m_s.at(m_pos + 1) == u'\n')
            ++m_pos;
        ++m_pos;
        // Leading blanks of the next line go too, so that an indented continuation line joins with
        // a single space.
        if (m_full) {
            while (m_pos < m_s.size() && isSpaceOrTab(m_s.at(m_pos)))
                ++m_pos;
        }
    }

    // A code span closes at the next backtick run of exactly the opening length; shorter or longer
    // runs are content. In "``a`b``" the single backtick is skipped and the content is "a`b". Its
    // content bypasses step(), so escapes and emphasis have no effect inside.
    void codeSpan()
    {
        qsizetype n = 0;
        while (m_pos + n < m_s.size() && m_s.at(m_pos + n) == u'`')
            ++n;
        qsizetype closing = -1;
        // Lengths known to have no closer are remembered, since the scan moves forward and a later
        // search would fail too. Without this, many unmatched runs would each rescan the rest of
        // the text.
        if (!m_missingCodeClosers.contains(n)) {
            for (qsizetype j = m_pos + n; j < m_s.size();) {
                if (m_s.at(j) != u'`') {
                    ++j;
                    continue;
                }
                qsizetype k = j;
                while (k < m_s.size() && m_s.at(k) == u'`')
                    ++k;
                if (k - j == n) {
                    closing = j;
                    break;
                }
                j = k;
            }
            if (closing < 0)
                m_missingCodeClosers.insert(n); // no later run of that length either
        }
        if (closing < 0) {
            m_pending += QString(n, u'`');
            m_pos += n;
            return;
        }
        QString content = m_s.mid(m_pos + n, closing - m_pos - n);
        if (m_full) {
            content.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
            content.replace(u'\r', u' ');
            content.replace(u'\n', u' ');
        }
        // One space is dropped from both ends, which lets content begin or end with a backtick:
        // "`` ` ``" gives "`". Content made of spaces alone is left as it is.
        if (content.size() >= 2 && content.front() == u' ' && content.back() == u' '
            && content.count(u' ') != content.size())
            content = content.mid(1, content.size() - 2);
        Node node;
        node.text = content;
        node.style = Code;
        addNode(node);
        m_pos = closing + n;
    }

    // Records a run of one delimiter character as a node, decides whether it may open or close
    // emphasis, and appends it to the linked list that processEmphasis() walks.
    void delimiterRun()
    {
        const QChar c = m_s.at(m_pos);
        qsizetype n = 0;
        while (m_pos + n < m_s.size() && m_s.at(m_pos + n) == c)
            ++n;
        // One or two tildes can strike text through; longer runs are literal and do not enter the
        // list.
        if (c == u'~' && n > 2) {
            m_pending += QString(n, c);
            m_pos += n;
            return;
        }
        const char32_t before = codePointBefore(m_pos);
        const char32_t after = codePointAt(m_pos + n);
        // A run is left-flanking when it leans on the text after it, right-flanking when it leans
        // on the text before it. Next to punctuation it needs a blank or punctuation on the other
        // side as well.
        const bool leftFlanking = !isUnicodeWhitespace(after)
            && (!isPunctuation(after) || isUnicodeWhitespace(before) || isPunctuation(before));
        const bool rightFlanking = !isUnicodeWhitespace(before)
            && (!isPunctuation(before) || isUnicodeWhitespace(after) || isPunctuation(after));
        Node node;
        node.delimiter = c.unicode();
        node.count = node.originalCount = int(n);
        // Underscores within a word must not start emphasis: in "a_b_c" both runs flank on both
        // sides with no punctuation near, so they can neither open nor close. With "*" the same
        // text gives an italic "b".
        if (c == u'_') {
            node.canOpen = leftFlanking && (!rightFlanking || isPunctuation(before));
            node.canClose = rightFlanking && (!leftFlanking || isPunctuation(after));
        } else {
            node.canOpen = leftFlanking;
            node.canClose = rightFlanking;
        }
        const int index = addNode(node);
        m_nodes[index].previous = m_lastDelimiter;
        if (m_lastDelimiter >= 0)
            m_nodes[m_lastDelimiter].next = index;
        m_lastDelimiter = index;
        m_pos += n;
    }

    // Unlinks a delimiter from matching; the node stays and its remaining count is still drawn.
    // Call it only on a linked delimiter: with its links already reset to -1, a second call would
    // set m_lastDelimiter to -1 and lose the list. Callers that need the next one must read it
    // beforehand.
    void removeDelimiter(int index)
    {
        Node &node = m_nodes[index];
        if (node.previous >= 0)
            m_nodes[node.previous].next = node.next;
        if (node.next >= 0)
            m_nodes[node.next].previous = node.previous;
        else
            m_lastDelimiter = node.previous;
        node.previous = node.next = -1;
    }

    // Marks the nodes strictly between the two. Delimiters left over in there are marked as well,
    // so their literal characters take the style of their surroundings.
    void addStyleBetween(int from, int to, NodeStyle style)
    {
        for (int i = from + 1; i < to; ++i)
            m_nodes[i].style |= style;
    }

    // Matches the delimiters after node `bottom` with each other, then takes them out of play.
    void processEmphasis(int bottom)
    {
        // Walks back to the earliest delimiter after `bottom`. Comparing indices works because
        // nodes are in text order. No nodes are added in this method, so the references into
        // m_nodes hold throughout.
        int first = -1;
        for (int d = m_lastDelimiter; d > bottom; d = m_nodes[d].previous)
            first = d;
        // For each kind of closer, the point down to which a search has already failed, so that
        // similar closers do not search the same openers again.
        QHash<int, int> openersBottom;
        int current = first;
        while (current >= 0) {
            Node &closer = m_nodes[current];
            if (!closer.canClose) {
                current = closer.next;
                continue;
            }
            // The key holds what decides a match on the closer's side: character, length modulo 3
            // and whether it can also open. The last two need at most 5, so a factor of 8 keeps
            // characters apart. Tilde runs are 1 or 2 long, so modulo 3 also tells their lengths
            // apart.
            const int key = closer.delimiter * 8 + (closer.originalCount % 3) * 2 + (closer.canOpen ? 1 : 0);
            const int lowest = std::max(bottom, openersBottom.value(key, bottom));
            int opener = closer.previous;
            for (; opener > lowest; opener = m_nodes[opener].previous) {
                const Node &o = m_nodes[opener];
                if (o.delimiter != closer.delimiter || !o.canOpen)
                    continue;
                if (closer.delimiter == u'~') {
                    // Tildes pair only with a run of equal length, so "~~a~" stays literal.
                    if (o.count == closer.count)
                        break;
                    continue;
                }
                // The "rule of three": a run that can both open and close pairs only with a
                // run whose combined length is no multiple of three, unless both are.
                const int sum = o.originalCount + closer.originalCount;
                const bool oddMatch = (o.canClose || closer.canOpen) && sum % 3 == 0
                    && !(o.originalCount % 3 == 0 && closer.originalCount % 3 == 0);
                // In "*a**b*" the middle run cannot close the first, as 1 + 2 is a multiple of 3.
                // The last run skips the middle one for the same reason and pairs with the first,
                // giving an italic "a**b".
                if (!oddMatch)
                    break;
            }
            if (opener <= lowest) {
                openersBottom.insert(key, closer.previous);
                const int next = closer.next;
                // A run that found no opener may still open for a later closer, so it stays linked
                // if it can; otherwise it is literal from now on.
                if (!closer.canOpen)
                    removeDelimiter(current);
                current = next;
                continue;
            }
            Node &o = m_nodes[opener];
            // Two characters from each side make bold, one makes italic. A closer with characters
            // left stays current and searches again: "***a***" uses 2 and then 1 of each run,
            // making "a" bold and italic.
            const int used = closer.delimiter == u'~' ? closer.count : (closer.count >= 2 && o.count >= 2 ? 2 : 1);
            addStyleBetween(opener, current, closer.delimiter == u'~' ? Strikethrough : used == 2 ? Bold : Italic);
            o.count -= used;
            closer.count -= used;
            // Unmatched delimiters inside the pair are dropped from matching, so that emphasis
            // ranges nest and cannot overlap.
            while (o.next != current)
                removeDelimiter(o.next);
            if (o.count == 0)
                removeDelimiter(opener);
            if (closer.count == 0) {
                const int next = closer.next;
                removeDelimiter(current);
                current = next;
            }
        }
        // Clears the delimiters after `bottom`, so that those inside a finished link cannot pair
        // with any that come after it.
        while (m_lastDelimiter > bottom)
            removeDelimiter(m_lastDelimiter);
    }

    // Adds the bracket as literal text, which is what remains if no link or image follows.
    void openBracket(const QString &text, bool image)
    {
        Node node;
        node.text = text;
        m_brackets.append({addNode(node), image, true});
        m_pos += text.size();
    }

    void closeBracket()
    {
        if (m_brackets.isEmpty()) {
            m_pending += u']';
            ++m_pos;
            return;
        }
        // The bracket is taken off the list even when no target follows, so a "]" pairs with the
        // nearest open bracket whether or not that makes a link.
        const Bracket bracket = m_brackets.takeLast();
        const auto target = bracket.active ? inlineLinkTarget(m_pos + 1) : std::nullopt;
        if (!target) {
            m_pending += u']';
            ++m_pos;
            return;
        }
        // The label's last text must be a node before the loop below marks nodes with the link.
        flushText();
        processEmphasis(bracket.node);
        m_nodes[bracket.node].text.clear();
        // An image leaves its label as ordinary text and its target is not stored. It does not
        // deactivate earlier brackets either, so an image may sit inside a link's label.
        if (!bracket.image) {
            m_links.append(target->first);
            for (size_t i = size_t(bracket.node) + 1; i < m_nodes.size(); ++i) {
                // Nodes that already carry a link, such as an autolink in the label, keep their
                // own target.
                if (m_nodes[i].link < 0)
                    m_nodes[i].link = int(m_links.size() - 1);
            }
            // Links never nest.
            for (Bracket &earlier : m_brackets) {
                if (!earlier.image)
                    earlier.active = false;
            }
        }
        m_pos = target->second;
    }

    qsizetype skipWhitespace(qsizetype p) const
    {
        while (p < m_s.size() && (isSpaceOrTab(m_s.at(p)) || isLineEnd(m_s.at(p))))
            ++p;
        return p;
    }

    // "(target "title")" from `from`: the target and the position after ")".
    std::optional<std::pair<QString, qsizetype>> inlineLinkTarget(qsizetype from) const
    {
        if (from >= m_s.size() || m_s.at(from) != u'(')
            return std::nullopt;
        qsizetype p = skipWhitespace(from + 1);
        QString destination;
        if (p < m_s.size() && m_s.at(p) == u'<') {
            // The angle bracket form may contain spaces but ends without a match at a line end or
            // another "<". A backslash skips the character after it, so "\>" does not close the
            // target.
            qsizetype q = p + 1;
            while (q < m_s.size() && m_s.at(q) != u'>' && m_s.at(q) != u'<' && !isLineEnd(m_s.at(q)))
                q += (m_s.at(q) == u'\\' && q + 1 < m_s.size()) ? 2 : 1;
            if (q >= m_s.size() || m_s.at(q) != u'>')
                return std::nullopt;
            destination = m_s.mid(p + 1, q - p - 1);
            p = q + 1;
        } else {
            const std::optional<qsizetype> end = MarkdownTextKit::bareLinkDestinationEnd(m_s, p);
            if (!end)
                return std::nullopt;
            destination = m_s.mid(p, *end - p);
            p = *end;
        }
        const qsizetype afterDestination = p;
        p = skipWhitespace(p);
        // A title needs whitespace before it. It is checked for its closing mark and then skipped;
        // its text is not kept.
        if (p < m_s.size() && p > afterDestination) {
            const QChar open = m_s.at(p);
            const QChar close = open == u'(' ? u')' : open;
            if (open == u'"' || open == u'\'' || open == u'(') {
                qsizetype q = p + 1;
                while (q < m_s.size() && m_s.at(q) != close)
                    q += (m_s.at(q) == u'\\' && q + 1 < m_s.size()) ? 2 : 1;
                if (q >= m_s.size())
                    return std::nullopt;
                p = skipWhitespace(q + 1);
            }
        }
        if (p >= m_s.size() || m_s.at(p) != u')')
            return std::nullopt;
        // The target was cut out raw, so its escapes and references are resolved here.
        return std::pair{unescaped(destination), p + 1};
    }

    // A cheap look before the patterns: an autolink is "<", then no blank, "<" or control
    // character, then ">" within the window.
    bool mayBeAutolink() const
    {
        const qsizetype limit = std::min(m_s.size(), m_pos + autolinkWindow);
        for (qsizetype j = m_pos + 1; j < limit; ++j) {
            const QChar c = m_s.at(j);
            if (c == u'>')
                return j > m_pos + 1;
            if (c == u'<' || c.unicode() <= 0x20)
                return false;
        }
        return false;
    }

    // Adds a link node for "<scheme:…>" or "<name@host>" and returns true, or changes nothing and
    // returns false, so that step() keeps the "<" as text. The shown text is the part between the
    // brackets, with no escapes resolved.
    bool autolink()
    {
        if (!mayBeAutolink())
            return false;
        // The scheme needs 2 to 32 characters before its colon.
        static const QRegularExpression uri = MarkdownRegexKit::regex(
            QStringLiteral("^<([A-Za-z][A-Za-z0-9+.\\-]{1,31}:[^\\x00-\\x20<>]*)>"));
        static const QRegularExpression email = MarkdownRegexKit::regex(QStringLiteral(
            "^<([A-Za-z0-9.!#$%&'*+/=?^_`{|}~\\-]+@[A-Za-z0-9](?:[A-Za-z0-9\\-]{0,61}[A-Za-z0-9])?"
            "(?:\\.[A-Za-z0-9](?:[A-Za-z0-9\\-]{0,61}[A-Za-z0-9])?)*)>"));
        for (const QRegularExpression *pattern : {&uri, &email}) {
            const QRegularExpressionMatch match = pattern->match(QStringView(m_s).mid(m_pos, autolinkWindow));
            if (!match.hasMatch())
                continue;
            Node node;
            node.text = match.captured(1);
            // An address gets the "mailto:" prefix in its target but not in the text shown.
            m_links.append(pattern == &email ? QStringLiteral("mailto:") + node.text : node.text);
            node.link = int(m_links.size() - 1);
            addNode(node);
            m_pos += match.capturedLength(0);
            return true;
        }
        return false;
    }

    const QString &m_s;
    const bool m_full;
    qsizetype m_pos = 0;
    std::vector<Node> m_nodes;
    QString m_pending;
    int m_lastDelimiter = -1;
    QList<Bracket> m_brackets;
    QStringList m_links;
    // Backtick run lengths with no closing run in the rest of the text.
    QSet<qsizetype> m_missingCodeClosers;
};

// An empty line counts as blank too.
bool isBlankLine(QStringView line)
{
    return std::all_of(line.begin(), line.end(), isSpaceOrTab);
}

// Strips blanks and line ends at the two edges of the paragraph; lineEnding() handles those around
// inner line breaks.
QString trimmedParagraph(const QString &paragraph)
{
    qsizetype start = 0;
    qsizetype end = paragraph.size();
    while (start < end && (isSpaceOrTab(paragraph.at(start)) || isLineEnd(paragraph.at(start))))
        ++start;
    while (end > start && (isSpaceOrTab(paragraph.at(end - 1)) || isLineEnd(paragraph.at(end - 1))))
        --end;
    return paragraph.mid(start, end - start);
}

// The paragraphs of a text: runs of lines that are not blank.
QStringList paragraphs(const QString &text)
{
    QStringList result;
    QString current;
    bool open = false;
    qsizetype start = 0;
    // Adds the line from `start` to `end` to the open paragraph, or closes that paragraph if the
    // line is blank, then moves `start` to `next`. Lines are joined with "\n" whatever their
    // original line end: "a\r\nb\n\nc" gives "a\nb" and "c".
    const auto takeLine = [&](qsizetype end, qsizetype next) {
        const QStringView line = QStringView(text).mid(start, end - start);
        if (isBlankLine(line)) {
            if (open)
                result.append(current);
            current.clear();
            open = false;
        } else {
            if (open)
                current += u'\n';
            current += line;
            open = true;
        }
        start = next;
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (!isLineEnd(text.at(i)))
            continue;
        const bool crlf = text.at(i) == u'\r' && i + 1 < text.size() && text.at(i + 1) == u'\n';
        takeLine(i, crlf ? i + 2 : i + 1);
        // Steps over the "\n" of a pair; otherwise it would be taken as the end of another, empty
        // line and split the paragraph.
        if (crlf)
            ++i;
    }
    // The last line has no line end to trigger it, so it is taken here.
    takeLine(text.size(), text.size());
    if (open)
        result.append(current);
    return result;
}

} // namespace

StyledText MarkdownInlineParser::parse(const QString &markdown, Syntax syntax)
{
    // The whole text goes through one parser here, blank lines included, so emphasis can span
    // them.
    if (syntax == Syntax::InlineOnlyPreservingWhitespace)
        return ParagraphParser(markdown, false).run();
    StyledText result;
    bool first = true;
    for (const QString &paragraph : paragraphs(markdown)) {
        // Paragraphs are separated by one empty line, however many blank lines stood between them.
        // Each gets its own parser, so an unclosed delimiter cannot reach into the next.
        if (!first)
            result.append(QStringLiteral("\n\n"));
        first = false;
        // Held in a variable because the parser refers to the string and does not copy it.
        const QString trimmed = trimmedParagraph(paragraph);
        result.append(ParagraphParser(trimmed, true).run());
    }
    return result;
}
