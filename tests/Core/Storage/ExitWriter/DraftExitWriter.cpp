// Leaves draft changes queued as the process exits:
//
//   DraftExitWriter <root> <count>
//
// holds the drafts' queue with a job that only the exit handlers let go, writes a memo of
// day 2025-03-09 meanwhile, then queues <count> focus drafts (of memos "memo-1" … with the
// bodies "draft 1" …) and returns from main. The drafts are written while the statics are
// destroyed, on the queue's thread its destructor joins. Everything process-wide the storage
// keeps is first used after the queue was made, as in the application, whose queue starts
// with its first draft change and whose first atomic write may come later.

#include "Core/Storage/DayStore.h"
#include "Core/Storage/Drafts/DraftStore.h"
#include "Core/Storage/Drafts/DraftWriteQueue.h"
#include "support/NumberedFocusDrafts.h"

#include <QByteArray>
#include <QDate>
#include <QSemaphore>
#include <QString>

namespace {

const QDate day(2025, 3, 9);

// Opened by its destructor, in the exit handlers: after what was made later is gone and
// before the queue made earlier is joined. Its semaphore is never freed, as the held job
// may still be leaving it when the gate is gone.
class ExitGate {
public:
    ~ExitGate() { m_opened->release(); }
    void waitUntilOpened() { m_opened->acquire(); }

private:
    QSemaphore *const m_opened = new QSemaphore;
};

ExitGate &exitGate()
{
    static ExitGate gate;
    return gate;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 3)
        return 2;
    const DiskPaths paths(QString::fromLocal8Bit(argv[1]));
    const int count = QByteArray(argv[2]).toInt();

    DraftWriteQueue::shared().submit([] { exitGate().waitUntilOpened(); });
    exitGate();

    DayStore(paths).createMemo(day, {.body = QStringLiteral("written while the drafts wait")});

    NumberedFocusDrafts::queue(DraftStore(paths), day, count);
    return 0;
}
