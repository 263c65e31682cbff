#pragma once

#include "Browser/MonthOverview/OverviewAnomaly.h"

#include <QDate>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>

// One memo of a tag thread, as the thread's unfolded rows show it.
struct ThreadEntry {
    // The memo's memoId, else "<day>-<seqNumber>".
    QString id;
    QDate date;
    int day = 0;
    QString time;
    int seqNumber = 0;
    QString preview;

    bool operator==(const ThreadEntry &other) const = default;
};

// A tag carried on two or more days of a month, with its memos, latest day first.
struct TagThread {
    QString tag;
    // The last segment of the path: "工作/周报" gives "周报".
    QString displayName;
    QSet<int> days;
    int firstDay = 0;
    int lastDay = 0;
    // Memos with a preview line; memos without one add their day only.
    int count = 0;
    QList<ThreadEntry> entries;

    int dayCount() const { return int(days.size()); }
    bool operator==(const TagThread &other) const = default;
};

// The numbers of one calendar month: memos per day, totals, the tag threads and the memos
// worth a second look. Days are days of the month (1 to 31).
struct MonthOverview {
    int year = 0;
    int month = 0;
    // Only days with memos are keys.
    QMap<int, int> dailyCounts;
    int totalMemos = 0;
    int totalDays = 0;
    int totalWords = 0;
    int totalAttachments = 0;
    int audioAttachments = 0;
    // Most days first, then most memos, then by tag.
    QList<TagThread> threads;
    QList<OverviewAnomaly> anomalies;
};
