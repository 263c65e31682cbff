#pragma once

#include "Import/ImportUndoManager.h"

#include <QFuture>
#include <QObject>
#include <functional>

// The import tab's undo flows: the count for the confirmation is awaited (its button is
// disabled meanwhile), then the undo on the shell's one lane, then the result line, which
// names the memos that could not be moved. Outcomes come back through this object, so one
// arriving after the sheet closed is dropped. Main thread only.
class ImportSettingsModel : public QObject {
    Q_OBJECT
public:
    struct Services {
        std::function<QFuture<int>()> countFlomoImports;
        std::function<QFuture<ImportUndoManager::Outcome>()> undoFlomoImport;
        std::function<QFuture<int>()> countLatestNotesImport;
        std::function<QFuture<ImportUndoManager::Outcome>()> undoLatestNotesImport;
    };
    enum class Undo { flomo, notes };
    Q_ENUM(Undo)

    explicit ImportSettingsModel(Services services, QObject *parent = nullptr);

    // False while the count for that undo's confirmation runs, and while the undo itself
    // runs: the button waits for the result of its press before it can be pressed again.
    bool canAskUndo(Undo undo) const;
    // Counts, then asks for the confirmation.
    void askUndo(Undo undo);
    // The confirmation's "撤销".
    void confirmUndo(Undo undo);

    static QString confirmationTitle(Undo undo);
    static QString confirmationText(Undo undo, int count);
    static QString resultText(Undo undo, const ImportUndoManager::Outcome &outcome);

Q_SIGNALS:
    void confirmationRequested(ImportSettingsModel::Undo undo, const QString &title, const QString &text);
    void resultReady(const QString &text);
    void enablementChanged();

private:
    void setRunning(Undo undo, bool running);

    Services m_services;
    bool m_runningFlomo = false;
    bool m_runningNotes = false;
};
