#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

// What a file-based import would do, shown to the user for confirmation before it runs.
struct ImportPreviewSummary {
    QString sourceName{};
    int totalItems = 0;
    int newItems = 0;
    int skippedItems = 0;
    int daysAffected = 0;
    // "无", one "yyyy-MM-dd" day, or the first and last day joined by " ~ ".
    QString dateRange{};
    int imageCount = 0;
    int audioCount = 0;
    int missingAttachments = 0;
    // Each once, in the order first met; the import's own provenance tags are not listed.
    QStringList tags{};
    int emptyBodyCount = 0;

    bool operator==(const ImportPreviewSummary &) const = default;

    // The confirmation message: one line per fact, optional lines only when they say
    // something, the backup notice last, no trailing line feed.
    QString confirmationText() const;

    // The span of days of `dates` as dateRange shows it.
    static QString dateRangeText(const QList<QDateTime> &dates);
};
