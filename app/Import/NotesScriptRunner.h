#pragma once

#include <QString>
#include <optional>

// A failed run of the Notes export script, as the scripting host reports it; each part
// may be missing.
struct NotesScriptFailure {
    std::optional<qint64> number;
    std::optional<QString> briefMessage;
    std::optional<QString> fullMessage;
};

// What one run of the Notes export script gave: its text answer (nothing when it gave
// none), or its failure.
struct NotesScriptOutcome {
    std::optional<QString> answer;
    std::optional<NotesScriptFailure> failure;
};

// The exchange with the Notes application. A runner starts or finds the application and
// runs the export of one folder (and all folders below it), which answers with a JSON
// array of notes, each with the string fields "title", "folder", "body", "creationDate"
// and "modificationDate" ("yyyy-MM-dd HH:mm:ss", local time). Calls block.
class NotesScriptRunner {
public:
    virtual ~NotesScriptRunner() = default;

    // Throws NotesImportError (600) when the application cannot be started or found.
    virtual void ensureNotesIsRunning() = 0;
    // Every folder named exactly `folderName` is exported, one after the other.
    virtual NotesScriptOutcome exportFolder(const QString &folderName) = 0;
};
