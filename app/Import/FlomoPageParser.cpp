#include "Import/FlomoPageParser.h"

#include "Core/Extensions/DateFormatters.h"
#include "Core/Extensions/TextKit.h"
#include "Core/PatternKit.h"

#include <QRegularExpression>
#include <array>

namespace {

QRegularExpression flomoPagePattern(const QString &pattern, bool dotMatchesLineEnds = false)
{
    QRegularExpression expression = *PatternKit::compile(pattern);
    if (dotMatchesLineEnds)
        expression.setPatternOptions(expression.patternOptions() | QRegularExpression::DotMatchesEverythingOption);
    return expression;
}

const QRegularExpression &flomoTimePattern()
{
    static const QRegularExpression pattern = flomoPagePattern(QStringLiteral("<div class=\"time\">(.*?)</div>"));
    return pattern;
}
const QRegularExpression &flomoMediaPattern()
{
    static const QRegularExpression pattern =
        flomoPagePattern(QStringLiteral("<(?:img|audio)\\b[^>]*\\bsrc\\s*=\\s*[\"']([^\"']+)[\"'][^>]*>"), true);
    return pattern;
}
const QRegularExpression &flomoContentPattern()
{
    static const QRegularExpression pattern =
        flomoPagePattern(QStringLiteral("<div class=\"content\">(.*?)</div>"), true);
    return pattern;
}
const QRegularExpression &flomoTagLinkPattern()
{
    static const QRegularExpression pattern = flomoPagePattern(QStringLiteral("<a[^>]*class=\"tag\"[^>]*>#(.*?)</a>"));
    return pattern;
}
// A "#" right after "&" opens a numeric entity, not a tag.
const QRegularExpression &flomoHashWordPattern()
{
    static const QRegularExpression pattern = flomoPagePattern(QStringLiteral("(?<!&)#([^\\s#,<]+)"));
    return pattern;
}
const QRegularExpression &flomoElementPattern()
{
    static const QRegularExpression pattern = flomoPagePattern(QStringLiteral("<[^>]+>"));
    return pattern;
}

QStringList flomoCaptures(const QRegularExpression &pattern, const QString &text)
{
    QStringList captures;
    QRegularExpressionMatchIterator matches = pattern.globalMatch(text);
    while (matches.hasNext())
        captures.append(matches.next().captured(1));
    return captures;
}

// Never destroyed, like the shared formatters: parsing may run at process exit.
SafeDateFormatter &flomoTimeFormat(const char *pattern)
{
    return *new SafeDateFormatter(QString::fromLatin1(pattern), QLocale::c());
}

} // namespace

FlomoPageParser::FlomoPageParser(StorageClock clock) : m_clock(std::move(clock)) {}

QList<FlomoImportedMemo> FlomoPageParser::parse(const QString &page) const
{
    QList<FlomoImportedMemo> memos;
    for (const QString &block : memoBlocks(page)) {
        if (std::optional<FlomoImportedMemo> memo = parseBlock(block))
            memos.append(std::move(*memo));
    }
    return memos;
}

std::optional<FlomoImportedMemo> FlomoPageParser::parseBlock(const QString &block) const
{
    FlomoImportedMemo memo;
    const QRegularExpressionMatch time = flomoTimePattern().match(block);
    if (time.hasMatch()) {
        std::tie(memo.date, memo.time) = parseTime(time.captured(1));
    } else {
        memo.date = m_clock();
        memo.time = QStringLiteral("00:00");
    }
    for (const QString &source : flomoCaptures(flomoMediaPattern(), block))
        memo.mediaRefs.append(decodeEntities(source));

    const QRegularExpressionMatch content = flomoContentPattern().match(block);
    if (!content.hasMatch())
        return std::nullopt;
    const QString contentHtml = content.captured(1);
    memo.tags = tagsOfContent(contentHtml);

    QString body = contentHtml;
    body.remove(flomoElementPattern());
    body = TextKit::trimWhitespaceAndNewlines(decodeEntities(body));
    for (const QString &tag : std::as_const(memo.tags)) {
        body.remove(QLatin1Char('#') + tag);
        body = TextKit::trimSpacesAndTabs(body);
    }
    memo.body = TextKit::trimWhitespaceAndNewlines(body);

    if (memo.body.isEmpty() && memo.tags.isEmpty() && memo.mediaRefs.isEmpty())
        return std::nullopt;
    return memo;
}

QStringList FlomoPageParser::tagsOfContent(const QString &contentHtml)
{
    QStringList tags = flomoCaptures(flomoTagLinkPattern(), contentHtml);
    if (!tags.isEmpty())
        return tags;
    // Attribute values (a link to "#intro") go with their element; a blank keeps the
    // words on either side apart.
    QString text = contentHtml;
    text.replace(flomoElementPattern(), QStringLiteral(" "));
    return flomoCaptures(flomoHashWordPattern(), text);
}

std::pair<QDateTime, QString> FlomoPageParser::parseTime(const QString &text) const
{
    static const std::array<SafeDateFormatter *, 4> withTime{
        &flomoTimeFormat("yyyy-MM-dd HH:mm:ss"), &flomoTimeFormat("yyyy-MM-dd HH:mm"),
        &flomoTimeFormat("yyyy/MM/dd HH:mm:ss"), &flomoTimeFormat("yyyy/MM/dd HH:mm")};
    static const std::array<SafeDateFormatter *, 2> dayOnly{&flomoTimeFormat("yyyy-MM-dd"),
                                                            &flomoTimeFormat("yyyy/MM/dd")};
    for (SafeDateFormatter *format : withTime) {
        if (const std::optional<QDateTime> date = format->date(text))
            return {*date, DateFormatters::timeOnly().string(*date)};
    }
    for (SafeDateFormatter *format : dayOnly) {
        if (const std::optional<QDateTime> date = format->date(text))
            return {*date, QStringLiteral("00:00")};
    }
    return {m_clock(), QStringLiteral("00:00")};
}

QStringList FlomoPageParser::memoBlocks(const QString &page)
{
    static const QString start = QStringLiteral("<div class=\"memo\">");
    QStringList blocks;
    qsizetype from = page.indexOf(start);
    while (from >= 0) {
        const qsizetype next = page.indexOf(start, from + start.size());
        blocks.append(page.mid(from, next < 0 ? -1 : next - from));
        from = next;
    }
    return blocks;
}

QString FlomoPageParser::decodeEntities(const QString &text)
{
    static const std::array<std::pair<const char16_t *, const char16_t *>, 13> entities{{
        {u"&amp;", u"&"},
        {u"&lt;", u"<"},
        {u"&gt;", u">"},
        {u"&quot;", u"\""},
        {u"&#39;", u"'"},
        {u"&nbsp;", u" "},
        {u"&hellip;", u"..."},
        {u"&mdash;", u"\u2014"},
        {u"&ndash;", u"\u2013"},
        {u"&lsquo;", u"'"},
        {u"&rsquo;", u"'"},
        {u"&ldquo;", u"\""},
        {u"&rdquo;", u"\""},
    }};
    QString decoded = text;
    for (const auto &[entity, replacement] : entities)
        decoded.replace(QString::fromUtf16(entity), QString::fromUtf16(replacement));
    return decoded;
}
