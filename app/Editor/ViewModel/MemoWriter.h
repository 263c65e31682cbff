#pragma once

#include "Core/Concurrency/WorkExecutor.h"
#include "Core/Models/Memo.h"

#include <QDate>
#include <QFuture>
#include <QObject>
#include <QPointer>
#include <QString>
#include <exception>
#include <functional>
#include <optional>

class DataWriteCoordinator;
class SearchIndex;

// The one path of a memo write: the write itself on the executor it is given (with the
// read-back of its file the write asks the day store for), the search index patch; then, on
// the main thread and only while the context object exists, the change of the shown lists
// and the save state. No job waits for the main thread.
class MemoWriter {
public:
    // What a write left on disk: the memo as written and its day.
    struct Written {
        Memo memo;
        QDate date;
    };

    struct Write {
        // Writes the memo; runs off the main thread and throws on failure.
        std::function<Written()> step;
        // Once a restore has begun it owns the disk, so a write that succeeded before no
        // longer counts.
        bool yieldsToRestore = true;
        // On success, before the save is reported.
        std::function<void(const Written &)> publish;
        // After a failure, off the main thread: the memo as it stands on disk when the write
        // landed after all (the failure came after its file was written, as a failed read-back
        // or folder sync can), else nothing. Such a write counts as done: reported failed, what
        // it wrote would be sent again. Must not throw.
        std::function<std::optional<Written>()> landedAfterAll;
        // After a failure, off the main thread: the copy on disk now (must not throw).
        std::function<std::optional<Memo>()> readDiskCopy;
        // On failure, in place of reporting the error's text as the save state.
        std::function<void(const std::exception_ptr &, const std::optional<Memo> &diskCopy)> fail;
    };

    // Where the outcome of every write is reported.
    struct Report {
        std::function<void()> saved;
        std::function<void(const QString &)> failed;
    };

    // `index` may be null; when given it must outlive every write.
    MemoWriter(SearchIndex *index, DataWriteCoordinator &writes, QObject *context, Report report);

    // Runs `write` on `executor`. The future finishes on the main thread after the outcome
    // was applied, with the memo as written or with the error.
    QFuture<Memo> write(WorkExecutor &executor, Write write) const;

private:
    SearchIndex *const m_index;
    DataWriteCoordinator &m_writes;
    const QPointer<QObject> m_context;
    const Report m_report;
};
