#pragma once

#include "Core/Extensions/ZaveloError.h"
#include "Core/Storage/DiskPaths.h"
#include "Core/Storage/StorageClock.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

// Converts days of the earlier layout, one Markdown file per day at
// "<yyyy>/<MM>/<yyyy-MM-dd>.md" with its media in "<yyyy>/<MM>/<yyyy-MM-dd>/", into day
// folders of numbered memo files with the media copied beside them. The old files are
// only read, never changed. A day whose folder already holds a memo file is left alone,
// so a repeated run converts only what was never converted.
class DataMigrator {
public:
    struct MigrationResult {
        qint64 migratedDays = 0;  // days whose conversion wrote at least one memo file
        qint64 migratedMemos = 0; // memo files written over those days
        QStringList errors;       // one per failed day, in date order

        bool operator==(const MigrationResult &) const = default;
    };

    // An old day file whose header is not closed or not opened.
    class MigrateError : public ZaveloError {
    public:
        static inline const QString domain = QStringLiteral("migrate");

        static MigrateError missingOpeningLine(); // code 1
        static MigrateError missingClosingLine(); // code 2

        int code() const { return m_code; }

    private:
        MigrateError(int code, const QString &message);
        int m_code;
    };

    // One old day file: the header's tags and mood for the whole day, and its entries.
    struct OldDay {
        struct Section {
            QString title; // the "## " heading's text; empty before the first heading
            QString body;  // its lines joined by line feeds, unchanged

            bool operator==(const Section &) const = default;
        };
        QStringList tags;
        std::optional<qint64> mood;
        QList<Section> sections;

        bool operator==(const OldDay &) const = default;
    };

    // `clock` gives the time of day every converted memo carries.
    DataMigrator(DiskPaths oldPaths, DiskPaths newPaths, StorageClock clock = systemClock());

    // Converts every old day not converted yet, each day as one write of the new root.
    // `isCancelled` is asked before each day, and before each folder while the old days are
    // looked for, and ends the run with what is done so far. Never throws.
    MigrationResult migrate(const std::function<bool()> &isCancelled = {}) const;

    // Lines split at "\n" only (a carriage return stays on its line): a "---" opening
    // line, header lines up to a closing "---" (both may have spaces and tabs around
    // them), then sections opened by lines beginning with "## ". Throws MigrateError.
    static OldDay parseOldFormat(const QString &text);

private:
    // Every dated ".md" file under the old root (hidden entries skipped), ascending; a
    // date found twice is listed twice. Cut short when `isCancelled` answers true.
    QList<QDate> listOldDates(const std::function<bool()> &isCancelled) const;
    // The number of memo files written for the day. Runs on the new root's write queue.
    int migrateDay(const QDate &date) const;
    QString oldEntryPath(const QDate &date) const;
    QString oldMediaPath(const QDate &date) const;
    bool dayFolderHoldsMemoFile(const QString &dayDir) const;
    void copyMedia(const QDate &date, const QString &dayDir) const;

    DiskPaths m_oldPaths;
    DiskPaths m_newPaths;
    StorageClock m_clock;
};
