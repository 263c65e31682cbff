/*
 * Reduces a memo body to one preview line and measures how far two bodies agree from their start.
 * The preview walks the lines, skips blocks and structural lines, cleans the first candidate and
 * shortens it if needed. The comparison strips both bodies to letters and numbers and checks them
 * position by position. Nothing is kept between calls except a pattern compiled on first use.
 */
#include "Browser/MonthOverview/ReviewTextKit.h"

#include "Core/PatternKit.h"

#include <QTextBoundaryFinder>

namespace ReviewTextKit {
namespace {

constexpr int previewLength = 40;
// Counted in code points, unlike the preview length, which counts user-perceived characters.
constexpr qsizetype overlapWindow = 120;

// Space separators (the ideographic space among them) and the tab; line breaks stay.
bool isLineSpace(QChar c)
{
    return c == u'\t' || c.category() == QChar::Separator_Space;
}

QString trimmedLine(const QString &line)
{
    qsizetype begin = 0;
    qsizetype end = line.size();
    while (begin < end && isLineSpace(line.at(begin)))
        ++begin;
    while (end > begin && isLineSpace(line.at(end - 1)))
        --end;
    return line.mid(begin, end - begin);
}

// The text of the first `count` user-perceived characters, or nothing when it has no more.
std::optional<QString> clusterPrefix(const QString &text, int count)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int clusters = 0;
    while (finder.toNextBoundary() != -1) {
        // A text of exactly `count` characters ends at this boundary and gives nothing, so the
        // caller adds "…" only when something was cut off.
        if (++clusters == count)
            return finder.position() < text.size() ? std::optional(text.left(finder.position())) : std::nullopt;
    }
    return std::nullopt;
}

const std::optional<QRegularExpression> &leadingTag()
{
    static const std::optional<QRegularExpression> pattern = PatternKit::compile(QStringLiteral("^#[^\\s]+\\s*"));
    return pattern;
}

QString cleaned(QString line)
{
    line.remove(QStringLiteral("**")).remove(u'`').remove(u'*');
    // Lines opening with "#" were already skipped, so a tag shows up here only once marks are
    // gone: "**#tag** text" becomes "#tag text", then "text".
    if (const auto &tag = leadingTag())
        line.remove(*tag);
    return trimmedLine(line);
}

} // namespace

QString previewLine(const QString &body)
{
    bool inDashedBlock = false;
    bool inComment = false;
    for (const QStringView rawLine : QStringView(body).split(u'\n')) {
        const QString line = trimmedLine(rawLine.toString());
        // Each such line flips the state, so what lies between two of them is skipped along with
        // the markers.
        if (line == QLatin1String("---")) {
            inDashedBlock = !inDashedBlock;
            continue;
        }
        if (inDashedBlock)
            continue;
        if (line.startsWith(QLatin1String("<!--")))
            inComment = true;
        // Runs on the opening line too, so a comment that ends on its own line closes at once.
        if (inComment) {
            if (line.endsWith(QLatin1String("-->")))
                inComment = false;
            continue;
        }
        // List markers count only with the space after them, so a line such as "-5 degrees" can
        // still be the preview.
        if (line.isEmpty() || line.startsWith(u'#') || line.startsWith(QLatin1String("- "))
            || line.startsWith(QLatin1String("* ")) || line.startsWith(u'>') || line == QLatin1String("***")
            || line == QLatin1String("___"))
            continue;
        const QString text = cleaned(line);
        // A line made only of marks, such as "****", is empty after cleaning, and the search goes
        // on.
        if (text.isEmpty())
            continue;
        if (const auto head = clusterPrefix(text, previewLength))
            return *head + u'…';
        return text;
    }
    return QString::fromUtf16(noTextPlaceholder);
}

QString normalize(const QString &text)
{
    QString kept;
    kept.reserve(text.size());
    // Walks code points, so a letter stored as a surrogate pair is judged and kept as one.
    for (const char32_t c : text.toUcs4()) {
        if (QChar::isLetterOrNumber(c))
            kept.append(QString::fromUcs4(&c, 1));
    }
    return kept;
}

double contentOverlap(const QString &a, const QString &b)
{
    const QList<uint> left = normalize(a).toUcs4();
    const QList<uint> right = normalize(b).toUcs4();
    if (left.isEmpty() || right.isEmpty())
        return 0;
    // Positions are not realigned: "abcd" and "abxd" score 0.75, but "abcd" and "xabc" score 0, as
    // one inserted letter shifts the rest.
    const qsizetype length = std::min({left.size(), right.size(), overlapWindow});
    int equal = 0;
    for (qsizetype i = 0; i < length; ++i)
        equal += left.at(i) == right.at(i);
    return double(equal) / double(length);
}

} // namespace ReviewTextKit
