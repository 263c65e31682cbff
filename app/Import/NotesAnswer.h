#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

// One note of the Notes export, its texts trimmed of white space and line breaks.
struct NotesNote {
    QString title;
    // Below the exported folder: "" directly in it, else sub-folder names joined by "/".
    QString folder;
    QString body;
    // Absent when the text is not "yyyy-MM-dd HH:mm:ss".
    std::optional<QDateTime> creationDate;
    std::optional<QDateTime> modificationDate;
};

// Reads the Notes export's JSON answer.
namespace NotesAnswer {
// Every note, in order. Throws NotesImportError (2) unless the text is a JSON array of
// objects each holding the five keys as strings.
QList<NotesNote> decode(const QString &answer);
} // namespace NotesAnswer
