/*
 * Checks the shared date formatters: the exact text each gives for one instant, what they refuse
 * to parse, how they follow a change of time zone, and their use from several threads. One table
 * pairs each formatter with its expected text and drives both the round trip and the empty-text
 * check. The expected texts are local times, so a ScopedTimeZone is set before any formatting.
 */
#include "Core/Extensions/DateFormatters.h"
#include "support/ScopedTimeZone.h"

#include <QTimeZone>
#include <gtest/gtest.h>

#include <functional>
#include <thread>
#include <vector>

namespace {
struct Shared {
    const char *name;
    std::function<SafeDateFormatter &()> formatter;
    const char *expected; // for 2024-01-05 09:07:03.045 local time
};

const std::vector<Shared> &sharedFormatters()
{
    static const std::vector<Shared> all = {
        {"isoDate", DateFormatters::isoDate, "2024-01-05"},
        {"isoDateTime", DateFormatters::isoDateTime, "2024-01-05 09:07:03"},
        {"timeOnly", DateFormatters::timeOnly, "09:07"},
        {"yearOnly", DateFormatters::yearOnly, "2024"},
        {"monthOnly", DateFormatters::monthOnly, "01"},
        {"fileNameTimestamp", DateFormatters::fileNameTimestamp, "2024-01-05_090703"},
        {"preciseTimestamp", DateFormatters::preciseTimestamp, "20240105090703045"},
        {"exportDateTime", DateFormatters::exportDateTime, "2024-01-05 09:07"},
        {"chineseDateTime", DateFormatters::chineseDateTime, "2024.1.5 9:07"},
    };
    return all;
}

// Reads the system zone at each call, so the same arguments give another instant under another
// ScopedTimeZone.
QDateTime local(int y, int mo, int d, int h, int mi, int s = 0, int ms = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms), QTimeZone::systemTimeZone());
}
} // namespace

TEST(DateFormatters, FormatEachPatternAndParseItBack)
{
    ScopedTimeZone zone("Asia/Shanghai");
    const QDateTime instant = local(2024, 1, 5, 9, 7, 3, 45);
    for (const Shared &shared : sharedFormatters()) {
        SafeDateFormatter &formatter = shared.formatter();
        const QString text = formatter.string(instant);
        EXPECT_EQ(text, QString::fromUtf8(shared.expected)) << shared.name;
        const std::optional<QDateTime> parsed = formatter.date(text);
        ASSERT_TRUE(parsed.has_value()) << shared.name;
        // Most patterns drop part of the instant, so the texts are compared: 09:07 says nothing of
        // the day, yet must format back to 09:07.
        EXPECT_EQ(formatter.string(*parsed), text) << shared.name;
    }
    // This pattern keeps every field down to the milliseconds, so the instant itself must come
    // back.
    EXPECT_EQ(DateFormatters::preciseTimestamp().date(QStringLiteral("20240105090703045")), instant);
    EXPECT_EQ(&DateFormatters::isoDate(), &DateFormatters::isoDate());
}

TEST(DateFormatters, ParsingIsStrict)
{
    for (const Shared &shared : sharedFormatters())
        EXPECT_FALSE(shared.formatter().date(QString()).has_value()) << shared.name;

    struct Case {
        std::function<SafeDateFormatter &()> formatter;
        const char *text;
    };
    // 2024-02-30 has the right shape but names no day, and 9:07 lacks the leading zero that
    // timeOnly writes.
    const Case rejected[] = {
        {DateFormatters::isoDate, "2024-1-5"},
        {DateFormatters::isoDate, "2024-02-30"},
        {DateFormatters::isoDate, "2024-01-05 "},
        {DateFormatters::isoDate, "2024/01/05"},
        {DateFormatters::isoDate, "\uFF12\uFF10\uFF12\uFF14-01-05"},
        {DateFormatters::timeOnly, "24:00"},
        {DateFormatters::timeOnly, "9:07"},
        {DateFormatters::isoDateTime, "2024-01-05"},
        {DateFormatters::yearOnly, "24"},
        {DateFormatters::monthOnly, "13"},
        {DateFormatters::fileNameTimestamp, "2024-01-05 090703"},
    };
    for (const Case &c : rejected)
        EXPECT_FALSE(c.formatter().date(QString::fromUtf8(c.text)).has_value()) << c.text;
}

TEST(DateFormatters, FollowTheSystemTimeZone)
{
    // Shanghai is eight hours ahead, so 23:30 on the 4th is 07:30 on the 5th there. The same
    // shared formatter must give both days in turn, which fails if it keeps the zone it first saw.
    const QDateTime beforeMidnightUtc(QDate(2024, 1, 4), QTime(23, 30), QTimeZone::utc());
    {
        ScopedTimeZone zone("UTC");
        EXPECT_EQ(DateFormatters::isoDate().string(beforeMidnightUtc), QStringLiteral("2024-01-04"));
    }
    {
        ScopedTimeZone zone("Asia/Shanghai");
        EXPECT_EQ(DateFormatters::isoDate().string(beforeMidnightUtc), QStringLiteral("2024-01-05"));
        EXPECT_EQ(DateFormatters::timeOnly().string(beforeMidnightUtc), QStringLiteral("07:30"));
        // A parsed day starts at local midnight.
        EXPECT_EQ(DateFormatters::isoDate().date(QStringLiteral("2024-01-05"))->toUTC(),
                  QDateTime(QDate(2024, 1, 4), QTime(16, 0), QTimeZone::utc()));
    }
}

TEST(DateFormatters, UsableFromManyThreadsAtOnce)
{
    // Set before the threads start and kept until they are joined, as the system zone is shared by
    // the whole process.
    ScopedTimeZone zone("Asia/Shanghai");
    std::vector<std::thread> threads;
    // One slot per thread, so counting needs no lock.
    std::vector<int> failures(8, 0);
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([t, &failures] {
            // Even threads share one formatter, odd ones another.
            SafeDateFormatter &formatter = t % 2 ? DateFormatters::isoDateTime() : DateFormatters::isoDate();
            for (int day = 1; day <= 28; ++day) {
                const QDateTime instant = local(2024, 2, day, t, 30);
                const std::optional<QDateTime> back = formatter.date(formatter.string(instant));
                // isoDate keeps only the day: thread 2 formats 02:30 on the 5th as 2024-02-05 and
                // must get 00:00 back. isoDateTime must return the instant itself, whose
                // milliseconds are 0.
                const QDateTime expected = t % 2 ? instant : local(2024, 2, day, 0, 0);
                if (!back || *back != expected)
                    ++failures[t];
            }
        });
    }
    for (std::thread &thread : threads)
        thread.join();
    for (int t = 0; t < 8; ++t)
        EXPECT_EQ(failures[t], 0) << "thread " << t;
}
