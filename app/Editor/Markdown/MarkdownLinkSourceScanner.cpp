/*
 * Walks the text from left to right with a stack of open brackets. At a "]" the innermost one is
 * taken off and a target in parentheses is looked for right behind it; at a "<" an autolink is
 * tried. What is recognised goes into m_ranges in the order it closes, and the walk carries on
 * behind it, so the ranges have to be sorted and folded at the end. A Scanner serves one text and
 * one run, since its ranges and remembered title ends belong to that text.
 */
#include "Editor/Markdown/MarkdownLinkSourceScanner.h"

#include "Editor/Markdown/MarkdownRegexKit.h"
#include "Editor/Markdown/MarkdownTextKit.h"

#include <algorithm>
#include <array>
#include <optional>

namespace {

// Autolink patterns are matched against a short stretch from the "<", never the whole
// text, so that many "<" in a long text do not cost its square.
constexpr qsizetype autolinkWindow = 2048;

// The characters a backslash can escape in the main walk. Before any other character the backslash
// is plain text and the walk moves on by one.
bool isAsciiPunctuation(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 0x21 && u <= 0x2F) || (u >= 0x3A && u <= 0x40) || (u >= 0x5B && u <= 0x60)
        || (u >= 0x7B && u <= 0x7E);
}

bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r';
}

class Scanner {
public:
    // The starting entries claim a search from behind the text's end. No real position is that
    // large, so the first lookup of each closer misses and searches.
    explicit Scanner(const QString &text) : m_s(text) { m_closers.fill({m_s.size() + 1, m_s.size()}); }

    QList<TextRange> run()
    {
        // An opening "[" or "![" waiting for its "]". Inactive ones stay on the stack so that
        // their "]" pairs with them and not with a bracket further out.
        struct Bracket {
            qsizetype start;
            bool image;
            bool active;
        };
        QList<Bracket> brackets;
        qsizetype p = 0;
        while (p < m_s.size()) {
            const QChar c = m_s.at(p);
            if (c == u'\\' && p + 1 < m_s.size() && isAsciiPunctuation(m_s.at(p + 1))) {
                p += 2;
            } else if (c == u'!' && p + 1 < m_s.size() && m_s.at(p + 1) == u'[') {
                brackets.append({p, true, true});
                p += 2;
            } else if (c == u'[') {
                brackets.append({p, false, true});
                ++p;
            } else if (c == u']' && !brackets.isEmpty()) {
                // The bracket is used up even when no target follows, so in "[a] (b)" the "]"
                // makes no link and nothing later can pair with that "[".
                const Bracket bracket = brackets.takeLast();
                const std::optional<qsizetype> end = bracket.active ? linkTargetEnd(p + 1) : std::nullopt;
                if (!end) {
                    ++p;
                    continue;
                }
                m_ranges.append({bracket.start, *end - bracket.start});
                // Links never nest: brackets still open around a link make no link.
                if (!bracket.image) {
                    // In "[a [b](c)](d)" the inner link closes first and turns the outer "["
                    // inactive, so only "[b](c)" is reported. Image brackets stay active, as a
                    // link may stand in an image's description.
                    for (Bracket &earlier : brackets) {
                        if (!earlier.image)
                            earlier.active = false;
                    }
                }
                // Going on behind the ")" keeps brackets and "<" within the destination or title
                // from being read as openings of their own.
                p = *end;
            } else if (const std::optional<qsizetype> end = c == u'<' ? autolinkEnd(p) : std::nullopt) {
                m_ranges.append({p, *end - p});
                p = *end;
            } else {
                ++p;
            }
        }
        return merged();
    }

private:
    qsizetype skipBlanks(qsizetype p) const
    {
        while (p < m_s.size() && isBlank(m_s.at(p)))
            ++p;
        return p;
    }

    // "(target "title")" from `from`: the position after its ")".
    std::optional<qsizetype> linkTargetEnd(qsizetype from)
    {
        if (from >= m_s.size() || m_s.at(from) != u'(')
            return std::nullopt;
        qsizetype p = skipBlanks(from + 1);
        if (p < m_s.size() && m_s.at(p) == u'<') {
            ++p;
            // An angle-bracketed destination may hold blanks but no line break and no unescaped
            // "<". A backslash takes the next character with it, so "\>" does not end the
            // destination.
            while (p < m_s.size() && m_s.at(p) != u'>' && m_s.at(p) != u'<' && m_s.at(p) != u'\n' && m_s.at(p) != u'\r')
                p += (m_s.at(p) == u'\\' && p + 1 < m_s.size()) ? 2 : 1;
            if (p >= m_s.size() || m_s.at(p) != u'>')
                return std::nullopt;
            ++p;
        } else {
            const std::optional<qsizetype> end = MarkdownTextKit::bareLinkDestinationEnd(m_s, p);
            if (!end)
                return std::nullopt;
            p = *end;
        }
        const qsizetype afterDestination = p;
        p = skipBlanks(p);
        // A title needs a blank before it. Without one, a quote behind a bare address has already
        // been read as part of the destination, and one behind "<…>" fails the test for ")" below.
        if (p < m_s.size() && p > afterDestination) {
            const QChar open = m_s.at(p);
            if (open == u'"' || open == u'\'' || open == u'(') {
                const qsizetype close = closerAt(open == u'(' ? u')' : open, p + 1);
                if (close >= m_s.size())
                    return std::nullopt;
                p = skipBlanks(close + 1);
            }
        }
        if (p >= m_s.size() || m_s.at(p) != u')')
            return std::nullopt;
        return p + 1;
    }

    // The first unescaped `close` from `from`, or the text's size when there is none. The
    // last answer per closer is kept: a later search starting before it ends at it again,
    // so many unclosed titles cost the text once, not once each.
    qsizetype closerAt(QChar close, qsizetype from)
    {
        Closer &known = m_closers[close == u'"' ? 0 : close == u'\'' ? 1 : 2];
        // An answer holds for starts between the old start and the closer it found. With a search
        // from 5 that found 20, a start at 12 also gets 20, while one at 21 searches anew.
        if (known.searchedFrom <= from && from <= known.found)
            return known.found;
        qsizetype p = from;
        while (p < m_s.size() && m_s.at(p) != close)
            p += (m_s.at(p) == u'\\' && p + 1 < m_s.size()) ? 2 : 1;
        known = {from, std::min(p, m_s.size())};
        return known.found;
    }

    // "<scheme:…>" or "<name@host>" at `from`: the position after its ">".
    std::optional<qsizetype> autolinkEnd(qsizetype from) const
    {
        static const QRegularExpression uri =
            MarkdownRegexKit::regex(QStringLiteral("^<[A-Za-z][A-Za-z0-9+.\\-]{1,31}:[^\\x00-\\x20<>]*>"));
        static const QRegularExpression email = MarkdownRegexKit::regex(QStringLiteral(
            "^<[A-Za-z0-9.!#$%&'*+/=?^_`{|}~\\-]+@[A-Za-z0-9](?:[A-Za-z0-9\\-]{0,61}[A-Za-z0-9])?"
            "(?:\\.[A-Za-z0-9](?:[A-Za-z0-9\\-]{0,61}[A-Za-z0-9])?)*>"));
        // A cheap look first: "<", then no blank, "<" or control character up to ">".
        const QStringView window = QStringView(m_s).mid(from, autolinkWindow);
        const auto stop = std::find_if(window.begin() + 1, window.end(),
                                       [](QChar c) { return c == u'>' || c == u'<' || c.unicode() <= 0x20; });
        // Reaching the window's end counts as no autolink, so one whose ">" lies beyond the first
        // 2048 code units from its "<" stays text.
        if (stop == window.end() || *stop != u'>')
            return std::nullopt;
        for (const QRegularExpression *pattern : {&uri, &email}) {
            const QRegularExpressionMatch match = pattern->match(window);
            if (match.hasMatch())
                return from + match.capturedLength(0);
        }
        return std::nullopt;
    }

    // Nested ranges (a link in an image's description) folded into the outer one.
    QList<TextRange> merged()
    {
        // An inner link is recorded before the image around it: "![a [b](c)](d)" yields {4, 6} and
        // then {0, 14}. Sorted by start, the outer range comes first and takes in the inner one.
        std::sort(m_ranges.begin(), m_ranges.end(),
                  [](const TextRange &a, const TextRange &b) { return a.location < b.location; });
        QList<TextRange> result;
        for (const TextRange &range : m_ranges) {
            if (!result.isEmpty() && range.location < result.last().end())
                result.last().length = std::max(result.last().end(), range.end()) - result.last().location;
            else
                result.append(range);
        }
        return result;
    }

    struct Closer {
        qsizetype searchedFrom;
        qsizetype found;
    };

    // Held by reference, so the text must outlive the scanner.
    const QString &m_s;
    QList<TextRange> m_ranges;
    std::array<Closer, 3> m_closers;
};

} // namespace

QList<TextRange> MarkdownLinkSourceScanner::linkRanges(const QString &text)
{
    return Scanner(text).run();
}
