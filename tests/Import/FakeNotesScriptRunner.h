#pragma once

#include "Import/NotesScriptRunner.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

// A Notes application that answers what the test set, and remembers the folders it was
// asked for.
class FakeNotesScriptRunner : public NotesScriptRunner {
public:
    NotesScriptOutcome outcome;
    QStringList askedFolders;
    int starts = 0;

    void ensureNotesIsRunning() override { ++starts; }
    NotesScriptOutcome exportFolder(const QString &folderName) override
    {
        askedFolders.append(folderName);
        return outcome;
    }

    // Answers with these notes: {folder, body, creationDate}.
    void answerNotes(const QList<QStringList> &notes)
    {
        QJsonArray rows;
        for (const QStringList &note : notes) {
            rows.append(QJsonObject{{"title", QStringLiteral("title")},
                                    {"folder", note.value(0)},
                                    {"body", note.value(1)},
                                    {"creationDate", note.value(2)},
                                    {"modificationDate", note.value(2)}});
        }
        outcome = {QString::fromUtf8(QJsonDocument(rows).toJson(QJsonDocument::Compact)), std::nullopt};
    }
};
