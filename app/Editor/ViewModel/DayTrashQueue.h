#pragma once

#include "Core/Concurrency/SerialExecutor.h"
#include "Core/Storage/DayStore.h"
#include "Core/Storage/TrashManager.h"

#include <QDate>
#include <QList>
#include <QObject>
#include <QSet>
#include <functional>
#include <memory>
#include <utility>

class SearchIndex;

// The day view model's trash work: every change of the trash joins one queue and runs on the
// save queue, one operation at a time, and trash listings run there too. A memo whose move
// to the trash is queued or running is not queued again. A listing is dropped when a newer
// one was asked for or an operation started since (its outcome brings the list).
//
// Lives on the main thread; the listener hears of every step there.
class DayTrashQueue : public QObject {
public:
    struct Listener {
        // An operation leaves the queue and starts.
        std::function<void()> started;
        // The operation ended; the next one starts after this returns.
        std::function<void(const TrashManager::Operation &, const TrashManager::Outcome &)> finished;
        // A listing arrived.
        std::function<void(QList<DayStore::TrashEntry>)> listed;
    };

    // `index` may be null; when given it must outlive the queue.
    DayTrashQueue(TrashManager trash, SearchIndex *index, std::shared_ptr<SerialExecutor> saveQueue, Listener listener);

    // Queues the operation and starts it when none runs; a move keeps only the memos not
    // yet queued for the trash, and is dropped when none is left.
    void perform(TrashManager::Operation operation);
    // Lists the trash after the work queued before it.
    void list();
    bool isRunning() const { return m_running; }

private:
    using MemoPlace = std::pair<QDate, int>;

    void startNext();
    void finish(const TrashManager::Operation &operation, const TrashManager::Outcome &outcome);

    const TrashManager m_trash;
    SearchIndex *const m_index;
    const std::shared_ptr<SerialExecutor> m_saveQueue;
    const Listener m_listener;

    bool m_running = false;
    // The newest listing's number: older answers are dropped.
    quint64 m_listGeneration = 0;
    QList<TrashManager::Operation> m_waiting;
    QSet<MemoPlace> m_queuedMoves;
};
