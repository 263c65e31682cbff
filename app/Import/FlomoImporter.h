#pragma once

#include "Core/Storage/DayStore.h"
#include "Core/Storage/DiskPaths.h"
#include "Core/Storage/StorageClock.h"
#include "Import/FlomoImportedMemo.h"
#include "Import/ImportPreviewSummary.h"
#include "Import/MediaReadBudget.h"

#include <QDate>
#include <QHash>
#include <QSet>
#include <QString>

class FlomoExport;
class FlomoMediaSource;

// Previews and imports a flomo export (a page file or a ZIP archive) into the data root.
// A memo whose trimmed body is already stored on its day is skipped, except that a stored
// twin without attachments gets the export's media. Every change is one job of the root's
// write queue. Blocking: call it off the main thread.
class FlomoImporter {
public:
    struct Result {
        int memosImported = 0;
        // Days that got a new memo or whose stored memo got attachments.
        int daysAffected = 0;
        int attachmentsImported = 0;
        // Distinct references whose file was not found, over the memos whose media were
        // processed.
        int attachmentsMissing = 0;

        bool operator==(const Result &) const = default;
    };

    explicit FlomoImporter(DiskPaths paths, StorageClock clock = systemClock(), MediaReadBudget::Limits limits = {});

    // Writes nothing. Throws FlomoImportError or a file error.
    ImportPreviewSummary previewFromPath(const QString &path) const;
    // Throws FlomoImportError, a file error or the write error that stopped it; what was
    // written before stays.
    Result importFromPath(const QString &path) const;

private:
    // The trimmed body in NFC: bodies compare under canonical equivalence.
    static QString bodyKey(const QString &body);
    QList<FlomoImportedMemo> readMemos(const FlomoExport &source) const;
    // The day's stored memos by body key; the higher number wins a shared key.
    QHash<QString, Memo> storedByBody(const QDate &day) const;
    // Saves each reference's file as an attachment of the day, in order; a reference
    // without a file joins `missing`.
    QStringList saveMedia(const QStringList &references, FlomoMediaSource &media, const QDate &day,
                          QSet<QString> &missing) const;

    DiskPaths m_paths;
    StorageClock m_clock;
    MediaReadBudget::Limits m_limits;
    mutable DayStore m_dayStore;
};
