#pragma once

#include "Core/Concurrency/WorkExecutor.h"
#include "Core/Extensions/TimerKit.h"
#include "Core/Storage/CancellationToken.h"
#include "Core/Storage/DiskPaths.h"
#include "Import/ImportUndoManager.h"
#include "Import/Records/DedaoConfig.h"

#include <QFuture>
#include <QObject>
#include <QUrl>
#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <optional>

class DedaoNoteListClient;
class HttpSession;
class NotesScriptRunner;

// The shell's bulk actions over many memos: the flomo and Notes imports, the clean-up of
// imported Notes memos and the Dedao sync, each only after a backup that succeeded, plus
// the two import undos. They run one at a time, in the order asked, on one lane: this is
// the application's only path to the importers' writing operations and the sync.
//
// Every future finishes on the main thread with the text to show (the sync: none when it
// was cancelled). Progress texts reach the callback on the main thread through the same
// queue as the result, so none arrives after it. Destroying the object cancels a running
// sync; a quit (ProcessStop) stops whatever runs at its next check and leaves every memo
// and file it wrote whole.
class GuardedImportActions : public QObject {
    Q_OBJECT
public:
    using Progress = std::function<void(const QString &text)>;

    struct Services {
        explicit Services(DiskPaths root) : paths(std::move(root)) {}

        DiskPaths paths;
        // BackupManager::backup(): blocking, called on the executor.
        std::function<void()> backup;
        // Re-lists the days holding memos; may be empty (no window yet).
        std::function<QFuture<void>()> refreshDateIndex;
        std::function<void()> rebuildSearchIndex;
        // Reloads the timeline the window shows; may be empty.
        std::function<void()> refreshTimeline;
        std::function<DedaoConfig()> dedaoConfig;
        // The Notes folder to import (the "notesSyncFolder" default).
        std::function<QString()> notesFolder;
        std::shared_ptr<NotesScriptRunner> notesRunner;
        std::function<QFuture<ImportUndoManager::Outcome>()> undoFlomoImport;
        std::function<QFuture<ImportUndoManager::Outcome>()> undoLatestNotesImport;
        QUrl dedaoRoot;
        std::chrono::milliseconds dedaoPageDelay{1200};
        TimerKit::Scheduler scheduler;
        WorkExecutor *executor = nullptr;
    };

    // The operation names the backup guard reports.
    static inline const QString flomoOperation = QStringLiteral("flomo 导入");
    static inline const QString notesOperation = QStringLiteral("备忘录导入");
    static inline const QString clearOperation = QStringLiteral("清除已导入备忘录");
    static inline const QString dedaoOperation = QStringLiteral("得到大脑同步");

    explicit GuardedImportActions(Services services, QObject *parent = nullptr);
    ~GuardedImportActions() override;

    QFuture<QString> importFlomo(const QString &path);
    QFuture<QString> importNotes(Progress onProgress = {});
    QFuture<QString> clearImportedNotes();
    QFuture<std::optional<QString>> syncDedao(Progress onProgress = {});
    QFuture<ImportUndoManager::Outcome> undoFlomoImport();
    QFuture<ImportUndoManager::Outcome> undoLatestNotesImport();

    // The Notes exchange the imports use; previews outside the lane share it.
    const std::shared_ptr<NotesScriptRunner> &notesRunner() const { return m_services.notesRunner; }

    // True while an action runs or waits.
    bool isBusy() const { return m_running || !m_waiting.empty(); }

private:
    template <typename T>
    struct Ticket;
    template <typename T>
    QFuture<T> enqueue(std::function<void(std::shared_ptr<Ticket<T>>)> start);
    void startNext();
    void laneFinished();
    void guard(const QString &operation, std::function<void(std::optional<QString> failure)> next);
    void refresh(bool notifySidebar, std::function<void()> next);

    Services m_services;
    std::unique_ptr<HttpSession> m_session;
    std::unique_ptr<DedaoNoteListClient> m_dedaoClient;
    CancellationToken m_cancellation;
    std::deque<std::function<void()>> m_waiting;
    bool m_running = false;
};
