#pragma once

#include "Core/Extensions/ZaveloError.h"
#include "Import/NotesScriptRunner.h"

// A failure of the Notes import before anything is written, with a code the settings can
// tell apart and the user's text as message.
class NotesImportError : public ZaveloError {
public:
    NotesImportError(qint64 code, QString message) : ZaveloError(std::move(message)), m_code(code) {}

    qint64 code() const { return m_code; }

    static NotesImportError answerUndecodable(const QString &reason);
    static NotesImportError noAnswer();
    // The application did not appear after it was started.
    static NotesImportError notesDidNotStart();
    // No Notes application exists on this system.
    static NotesImportError notesUnavailable();
    // The script's failure in the user's terms: the missing permission, the application
    // not answering, the refused event, or the script's own number and text.
    static NotesImportError fromScriptFailure(const NotesScriptFailure &failure);

    // The failure's brief text, full text and "(number)", those present, joined by a blank.
    static QString scriptMessage(const NotesScriptFailure &failure);

private:
    qint64 m_code;
};
