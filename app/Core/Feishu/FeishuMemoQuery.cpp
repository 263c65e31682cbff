#include "Core/Feishu/FeishuMemoQuery.h"

#include <QRegularExpression>

namespace {

// An optional sign and ASCII digits only, within 64 bits.
std::optional<qint64> FeishuMemoQueryWholeNumber(const QString &text)
{
    const qsizetype start = (text.startsWith(QLatin1Char('+')) || text.startsWith(QLatin1Char('-'))) ? 1 : 0;
    if (text.size() == start)
        return std::nullopt;
    for (qsizetype i = start; i < text.size(); ++i) {
        if (text[i] < QLatin1Char('0') || text[i] > QLatin1Char('9'))
            return std::nullopt;
    }
    bool ok = false;
    const qint64 value = (start == 1 && text[0] == QLatin1Char('+') ? text.mid(1) : text).toLongLong(&ok, 10);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

// A group of the month-day pattern: its number when it is plain ASCII digits, else 0 (the
// pattern's digit class also takes other scripts' digits).
int FeishuMemoQueryGroupNumber(const QString &group)
{
    for (const QChar c : group) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return 0;
    }
    return group.toInt();
}

// Month and day outside their usual range roll over as a calendar normalises them: month
// 0 is December of the year before, day 0 the last day of the month before.
QDate FeishuMemoQueryNormalisedDate(int year, int month, int day)
{
    return QDate(year, 1, 1).addMonths(month - 1).addDays(day - 1);
}

} // namespace

std::optional<FeishuMemoQuery> FeishuMemoQuery::parse(const QString &text, const QDateTime &now)
{
    QString query = text;
    for (const QString &filler : {QStringLiteral("把"), QStringLiteral("发给我"), QStringLiteral("发我")})
        query.remove(filler);
    query = query.trimmed();

    const qsizetype separator = query.indexOf(QStringLiteral("的"));
    if (separator < 0 || !query.endsWith(QStringLiteral("日记")))
        return std::nullopt;
    const QString kind = query.mid(separator + 1);
    std::optional<QString> tag;
    if (kind == videoDiaryTag)
        tag = videoDiaryTag;
    const QString datePart = query.left(separator).trimmed();
    const QDate today = now.date();

    if (datePart.isEmpty() || datePart == QStringLiteral("今天"))
        return FeishuMemoQuery{today, today.addDays(1), tag, QStringLiteral("今天")};
    if (datePart == QStringLiteral("昨天"))
        return FeishuMemoQuery{today.addDays(-1), today, tag, QStringLiteral("昨天")};
    if (datePart.startsWith(QStringLiteral("最近"))) {
        const auto days = FeishuMemoQueryWholeNumber(datePart.mid(2).remove(QStringLiteral("天")));
        if (days && *days > 0) {
            const qint64 walked = std::min(*days, maximumDays);
            return FeishuMemoQuery{today.addDays(1 - walked), today.addDays(1), tag,
                                   QStringLiteral("最近%1天").arg(walked)};
        }
    }
    static const QRegularExpression monthDay(QStringLiteral("^(\\d{1,2})月(\\d{1,2})日$"),
                                             QRegularExpression::UseUnicodePropertiesOption);
    const QRegularExpressionMatch match = monthDay.match(datePart);
    if (!match.hasMatch())
        return std::nullopt;
    const int month = FeishuMemoQueryGroupNumber(match.captured(1));
    const int day = FeishuMemoQueryGroupNumber(match.captured(2));
    const QDate date = FeishuMemoQueryNormalisedDate(today.year(), month, day);
    if (!date.isValid())
        return std::nullopt;
    return FeishuMemoQuery{date, date.addDays(1), tag, QStringLiteral("%1月%2日").arg(month).arg(day)};
}
