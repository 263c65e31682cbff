/*
 * Both calls throw the same error, so exportFolder() returns no outcome even when called without
 * ensureNotesIsRunning().
 */
#include "Import/UnavailableNotesScriptRunner.h"

#include "Import/NotesImportError.h"

void UnavailableNotesScriptRunner::ensureNotesIsRunning()
{
    throw NotesImportError::notesUnavailable();
}

NotesScriptOutcome UnavailableNotesScriptRunner::exportFolder(const QString &)
{
    throw NotesImportError::notesUnavailable();
}
