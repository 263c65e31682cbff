/*
 * Runs trash operations one after another on the save queue and reports each step to the listener.
 * perform filters and queues a request, startNext posts the oldest one when nothing runs, and
 * finish, back on the main thread, frees the memos' places and starts the next. The queue's own
 * state changes on the main thread alone: jobs carry copies of what they need and look at the
 * guarded pointer only after the hop back.
 */
#include "Editor/ViewModel/DayTrashQueue.h"

#include "Core/Concurrency/MainThread.h"

#include <QPointer>

DayTrashQueue::DayTrashQueue(TrashManager trash, SearchIndex *index, std::shared_ptr<SerialExecutor> saveQueue,
                             Listener listener)
    : m_trash(std::move(trash))
    , m_index(index)
    , m_saveQueue(std::move(saveQueue))
    , m_listener(std::move(listener))
{
}

void DayTrashQueue::perform(TrashManager::Operation operation)
{
    if (auto *move = std::get_if<TrashManager::Move>(&operation)) {
        // A memo already on its way to the trash is not sent twice, nor twice in one request.
        move->memos.removeIf([this](const TrashManager::DatedMemo &item) {
            const MemoPlace place{item.date, item.memo.seqNumber};
            if (m_queuedMoves.contains(place))
                return true;
            m_queuedMoves.insert(place);
            return false;
        });
        // An emptied move would still make the listener hear a start and an end.
        if (move->memos.isEmpty())
            return;
    }
    m_waiting.append(std::move(operation));
    startNext();
}

void DayTrashQueue::list()
{
    // Two calls in a row take numbers 1 and 2; the first answer then finds 2 and is dropped, so
    // the listener hears once.
    const quint64 generation = ++m_listGeneration;
    m_saveQueue->post([self = QPointer(this), trash = m_trash, generation] {
        QList<DayStore::TrashEntry> entries = trash.listTrash();
        MainThread::post([self, generation, entries = std::move(entries)]() mutable {
            if (self && self->m_listGeneration == generation)
                self->m_listener.listed(std::move(entries));
        });
    });
}

void DayTrashQueue::startNext()
{
    if (m_running || m_waiting.isEmpty())
        return;
    TrashManager::Operation operation = m_waiting.takeFirst();
    m_running = true;
    ++m_listGeneration; // a listing still in flight is overtaken
    m_listener.started();
    m_saveQueue->post([self = QPointer(this), trash = m_trash, index = m_index, operation = std::move(operation)]() mutable {
        const TrashManager::Outcome outcome = trash.perform(operation, index);
        MainThread::post([self, operation, outcome] {
            if (self)
                self->finish(operation, outcome);
        });
    });
}

void DayTrashQueue::finish(const TrashManager::Operation &operation, const TrashManager::Outcome &outcome)
{
    m_running = false;
    // Freed whether or not the move succeeded, and before the listener runs, so a memo that stayed
    // behind can be queued again.
    if (const auto *move = std::get_if<TrashManager::Move>(&operation)) {
        for (const TrashManager::DatedMemo &item : move->memos)
            m_queuedMoves.remove({item.date, item.memo.seqNumber});
    }
    m_listener.finished(operation, outcome);
    startNext();
}
