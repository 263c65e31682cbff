#pragma once

#include "Core/Storage/DayStore.h"
#include "Core/Storage/StorageClock.h"
#include "Import/ImportPreviewSummary.h"
#include "Import/NotesAnswer.h"

#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class NotesScriptRunner;

// Brings the notes of one Notes folder (its sub-folders included) into the data root as
// memos, through a NotesScriptRunner. A note whose trimmed text equals that of a memo an
// earlier Notes import wrote is skipped. Every memo of one run carries the run's batch
// tag, which the undo of the latest import looks for. Blocking: call it off the main
// thread. The import, the preview's scan and the deletion stop between two memos when the
// process quits (CancellationError); what they wrote or deleted before stays.
class NotesImporter {
public:
    struct Result {
        int notesImported = 0;
        int skipped = 0;
        // One "导入失败: " line per note whose memo could not be written.
        QStringList errors{};

        bool operator==(const Result &) const = default;
    };
    // Called on the importing thread.
    using Progress = std::function<void(const QString &)>;

    static inline const QString source = QStringLiteral("apple_notes");
    static inline const QString sourceName = QStringLiteral("Apple 备忘录");
    static constexpr qsizetype folderPieceLength = 60;

    NotesImporter(DayStore dayStore, QString syncFolder, NotesScriptRunner &runner, StorageClock clock = systemClock());

    // Writes nothing. Throws NotesImportError.
    ImportPreviewSummary previewImport() const;
    // Throws NotesImportError before anything is written; a note that cannot be written
    // costs only itself.
    Result importAll(const Progress &onProgress = {}) const;
    // Deletes outright (no trash) every memo any Notes import wrote; returns how many.
    int deleteAllImportedNotes() const;

    // The folder tag of a sub-folder path: pieces between "/" trimmed, "#" removed, each
    // cut to 60 characters, empty ones dropped; nothing when none is left.
    static std::optional<QString> tagFromFolderPath(const QString &path);

private:
    QList<NotesNote> fetchNotes(const Progress &onProgress) const;
    // The trimmed bodies (NFC) of the memos earlier Notes imports wrote.
    QSet<QString> existingKeys() const;
    static QString dedupKey(const QString &body);
    QDateTime dateOf(const NotesNote &note) const;
    static void reportWrite(qsizetype position, qsizetype count, const Progress &onProgress);

    mutable DayStore m_dayStore;
    QString m_syncFolder;
    NotesScriptRunner &m_runner;
    StorageClock m_clock;
};
