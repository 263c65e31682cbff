/*
 * Carries a memo write through two jobs. The executor's job runs the step, settles whether it
 * failed and patches the index, then posts a main-thread job that calls the hooks and finishes the
 * promise. The outcome travels as `written` and `error`: whenever `error` is null, `written` holds
 * a value.
 */
#include "Editor/ViewModel/MemoWriter.h"

#include "Core/Concurrency/MainThread.h"
#include "Core/Extensions/Logger.h"
#include "Core/Extensions/ZaveloError.h"
#include "Core/Storage/DataWriteCoordinator.h"
#include "Core/Storage/Search/SearchIndex.h"

#include <QPromise>
#include <memory>

MemoWriter::MemoWriter(SearchIndex *index, DataWriteCoordinator &writes, QObject *context, Report report)
    : m_index(index)
    , m_writes(writes)
    , m_context(context)
    , m_report(std::move(report))
{
}

QFuture<Memo> MemoWriter::write(WorkExecutor &executor, Write write) const
{
    // QPromise is move-only, so both jobs hold it through a shared pointer.
    auto promise = std::make_shared<QPromise<Memo>>();
    promise->start();
    QFuture<Memo> future = promise->future();

    executor.post([context = m_context, report = m_report, index = m_index, writes = &m_writes, promise,
                   write = std::move(write)]() mutable {
        std::optional<Written> written;
        std::exception_ptr error;
        std::optional<Memo> diskCopy;
        try {
            written = write.step();
        } catch (...) {
            // The error is dropped if the file turns out to be written; the disk copy is read only
            // when it was not.
            error = std::current_exception();
            if (write.landedAfterAll)
                written = write.landedAfterAll();
            if (written) {
                qCWarning(Logger::storage) << "A memo write failed after its file was written:"
                                           << ZaveloError::describe(error);
                error = nullptr;
            } else if (write.readDiskCopy) {
                diskCopy = write.readDiskCopy();
            }
        }
        if (written && index)
            index->indexMemo(written->memo, written->date);
        MainThread::post([context, report, writes, promise, write = std::move(write), written = std::move(written),
                          error, diskCopy = std::move(diskCopy)]() mutable {
            // Checked here rather than right after the step, so a restore begun while this job was
            // queued also fails the write; the index patch has already been made by then.
            if (!error && write.yieldsToRestore && writes->isFrozen())
                error = std::make_exception_ptr(DataWriteCoordinator::WriteError::maintenance());
            if (context) {
                if (error && write.fail) {
                    write.fail(error, diskCopy);
                } else if (error) {
                    report.failed(ZaveloError::describe(error));
                } else {
                    if (write.publish)
                        write.publish(*written);
                    report.saved();
                }
            }
            // Outside the context check, so whoever waits on the future gets an answer even when
            // the context is gone.
            if (error)
                promise->setException(error);
            else
                promise->addResult(written->memo);
            promise->finish();
        });
    });
    return future;
}
