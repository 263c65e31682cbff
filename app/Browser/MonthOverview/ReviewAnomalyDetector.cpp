/*
 * Groups a month's memos by day number, looks for one near-copy inside each day, then for written
 * dates that disagree with the filing date, and returns both kinds in one list sorted by day. Each
 * check yields an optional built through a shared helper, so a memo that passes adds nothing. The
 * groups hold pointers into the caller's list and are gone when the call returns, while the
 * results carry their own values. Grouping by day number alone relies on the entries coming from a
 * single month.
 */
#include "Browser/MonthOverview/ReviewAnomalyDetector.h"

#include "Browser/MonthOverview/ReviewTextKit.h"
#include "Core/PatternKit.h"
#include "Core/TextStats.h"

#include <QMap>
#include <QTextBoundaryFinder>
#include <algorithm>
#include <cmath>

namespace ReviewAnomalyDetector {
namespace {

// Applies to the longer memo of a pair. With the length limit below, a memo counting 50 pairs only
// with one counting at least 46.
constexpr int minimumDuplicateWords = 50;
constexpr double lengthDifferenceLimit = 0.1;
constexpr double minimumOverlap = 0.7;
// Counted in user-perceived characters, not in QChar units.
constexpr int writtenDateWindow = 80;

QString duplicateLabel()
{
    return QStringLiteral("与同日另一条内容高度重复");
}

// Needs entry.memo to be set, since the body, time and sequence number are read through it.
OverviewAnomaly anomalyOf(const MemoEntry &entry, OverviewAnomaly::Kind kind, QString label)
{
    OverviewAnomaly anomaly;
    anomaly.kind = kind;
    anomaly.day = entry.date.day();
    anomaly.date = entry.date;
    anomaly.time = entry.memo->time;
    anomaly.seqNumber = entry.memo->seqNumber;
    anomaly.label = std::move(label);
    anomaly.preview = ReviewTextKit::previewLine(entry.memo->body);
    return anomaly;
}

// The first memo of the first like pair among one day's memos.
std::optional<OverviewAnomaly> duplicateOf(const QList<const MemoEntry *> &day)
{
    // Counted once per memo, because the pair loop below reads each count many times.
    QList<int> words;
    words.reserve(day.size());
    for (const MemoEntry *entry : day)
        words.append(TextStats::meaningfulCount(entry->memo->body));
    for (qsizetype i = 0; i < day.size(); ++i) {
        for (qsizetype j = i + 1; j < day.size(); ++j) {
            const int longer = std::max(words.at(i), words.at(j));
            // The cheap count tests run before the overlap, which normalizes both bodies. This one
            // also keeps the division below away from zero.
            if (longer < minimumDuplicateWords)
                continue;
            // Counts of 100 and 91 differ by 0.09 and go on; 100 and 90 give exactly 0.1 and are
            // dropped.
            if (double(std::abs(words.at(i) - words.at(j))) / double(longer) >= lengthDifferenceLimit)
                continue;
            // Over a full window of 120 characters, 84 equal positions are just enough.
            if (ReviewTextKit::contentOverlap(day.at(i)->memo->body, day.at(j)->memo->body) < minimumOverlap)
                continue;
            return anomalyOf(*day.at(i), OverviewAnomaly::Kind::duplicate, duplicateLabel());
        }
    }
    return std::nullopt;
}

// Cuts on a grapheme boundary, so a combined character is never split; a shorter body comes back
// whole.
QString head(const QString &body)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, body);
    int clusters = 0;
    while (finder.toNextBoundary() != -1) {
        if (++clusters == writtenDateWindow)
            return body.left(finder.position());
    }
    return body;
}

const std::optional<QRegularExpression> &writtenDatePattern()
{
    // The year must open the text or follow a non-digit, so the tail of a longer number is not
    // taken for a year. "2026年3月5日" captures 2026, 3 and 5.
    static const std::optional<QRegularExpression> pattern =
        PatternKit::compile(QStringLiteral("(?:^|[^\\d])(\\d{4})[.\\-/年](\\d{1,2})[.\\-/月](\\d{1,2})"));
    return pattern;
}

// Only ASCII digits read as a number: a full-width date gives nothing.
std::optional<int> asciiNumber(const QString &text)
{
    // The pattern hands over at most four digits, so the value stays within 9999 and cannot
    // overflow.
    if (text.isEmpty())
        return std::nullopt;
    int value = 0;
    for (const QChar c : text) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
        value = value * 10 + (c.unicode() - u'0');
    }
    return value;
}

QString dottedDate(int year, int month, int day)
{
    return QStringLiteral("%1.%2.%3").arg(year).arg(month).arg(day);
}

// Judges only the first date found in the head of the body; later dates are not looked at.
std::optional<OverviewAnomaly> dateMismatchOf(const MemoEntry &entry)
{
    const auto &pattern = writtenDatePattern();
    if (!pattern)
        return std::nullopt;
    const QRegularExpressionMatch match = pattern->match(head(entry.memo->body));
    if (!match.hasMatch() || match.lastCapturedIndex() < 3)
        return std::nullopt;
    const auto year = asciiNumber(match.captured(1));
    const auto month = asciiNumber(match.captured(2));
    const auto day = asciiNumber(match.captured(3));
    if (!year || !month || !day)
        return std::nullopt;
    // Tuples compare year first, then month, then day, so 2026.2.28 counts as earlier than
    // 2026.3.1.
    const std::tuple written{*year, *month, *day};
    const std::tuple filed{entry.date.year(), entry.date.month(), entry.date.day()};
    if (written == filed)
        return std::nullopt;
    const QString relation = written < filed ? QStringLiteral("早于") : QStringLiteral("晚于");
    const QString label = QStringLiteral("正文写 %1，归档在 %2（正文%3归档）")
                              .arg(dottedDate(*year, *month, *day),
                                   dottedDate(entry.date.year(), entry.date.month(), entry.date.day()), relation);
    return anomalyOf(entry, OverviewAnomaly::Kind::dateMismatch, label);
}

} // namespace

QList<OverviewAnomaly> detect(const QList<MemoEntry> &entries)
{
    // The map is walked in ascending day order, and each day's list keeps the input order, which
    // decides which memo of a pair is first.
    QMap<int, QList<const MemoEntry *>> byDay;
    for (const MemoEntry &entry : entries)
        byDay[entry.date.day()].append(&entry);

    QList<OverviewAnomaly> anomalies;
    for (const auto &day : std::as_const(byDay)) {
        if (day.size() < 2)
            continue;
        if (auto duplicate = duplicateOf(day))
            anomalies.append(std::move(*duplicate));
    }
    for (const MemoEntry &entry : entries) {
        if (auto mismatch = dateMismatchOf(entry))
            anomalies.append(std::move(*mismatch));
    }
    // Near-copies were appended before date mismatches, and a stable sort keeps that order within
    // a day; an unstable one could mix them.
    std::stable_sort(anomalies.begin(), anomalies.end(),
                     [](const OverviewAnomaly &a, const OverviewAnomaly &b) { return a.day < b.day; });
    return anomalies;
}

} // namespace ReviewAnomalyDetector
