#pragma once

#include "Import/NotesScriptRunner.h"

// The runner where no Notes application exists: it always reports the application
// unavailable, before any export runs.
class UnavailableNotesScriptRunner : public NotesScriptRunner {
public:
    void ensureNotesIsRunning() override;
    NotesScriptOutcome exportFolder(const QString &folderName) override;
};
