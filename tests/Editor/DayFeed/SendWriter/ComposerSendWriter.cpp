// Two ways to stop the composer in the middle of a send:
//
//   ComposerSendWriter <root> <round> [held]
// types into the composer and sends, until it is killed: it restores the draft the last run left in the data root, then types words "r<round>w<n>."
// one character every few milliseconds, now and then pausing or sending. Each word ends in a
// full stop, so one caught half typed ("r0w1" of "r0w12.") is never read as another. It prints
// "ready", then "typed <n> <ms>" after each word and "sent <n> <ms>" after each send (the
// word <n> being the last one sent), <ms> on the steady clock the killing process reads too.
// Everything runs as in the application: the drafts' queue, the worker pool, the root's
// write queue and real timers. With "held", a job holds the root's write queue from the
// start until the process is killed, as a backup's snapshot holds it: every send waits.
//
//   ComposerSendWriter steps <fixture> <runs> new|edit
// sends one text from the composer on copies of the data root <fixture>, once for each file
// step the send takes: for N = 1, 2, ... it copies <fixture> to <runs>/N/data and sends there
// in a child process that holds the root as the application does and kills itself right
// after its Nth file step (StepKiller.h, StepRuns.h). The text is a new memo, or the edit of
// the fixture's one memo, whose first half the draft on the disk holds before the send, as a
// debounced save leaves it while the user goes on typing: "<start>" + firstHalf, then
// "<start>" + firstHalf + secondHalf sent, <start> being empty or the memo's body.

#include "ComposerSendSteps.h"
#include "Core/Storage/CrashWriter/StepKiller.h"
#include "Core/Storage/CrashWriter/StepRuns.h"

#include "Core/Storage/DataRootLock.h"
#include "Core/Storage/DataWriteCoordinator.h"
#include "Core/Storage/DayStore.h"
#include "Core/Storage/Drafts/DraftWriteQueue.h"
#include "Editor/DayFeed/ComposerModel.h"
#include "Editor/ViewModel/DayViewModel.h"

#include <QCoreApplication>
#include <QRandomGenerator>
#include <QSemaphore>
#include <QThread>
#include <QTimer>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string_view>
#include <thread>

namespace {

long long steadyMilliseconds()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// One keystroke every few milliseconds; after a word, sometimes a send, sometimes a pause
// longer or shorter than the draft's delay.
class Typist : public QObject {
public:
    Typist(ComposerModel &composer, int round) : m_composer(composer), m_round(round), m_random(quint32(round + 1))
    {
        m_timer.setSingleShot(true);
        connect(&m_timer, &QTimer::timeout, this, &Typist::step);
    }

    void start() { m_timer.start(keystrokeMs); }

private:
    static constexpr int keystrokeMs = 8;

    void step()
    {
        if (m_pending.isEmpty())
            m_pending = QStringLiteral("r%1w%2. ").arg(m_round).arg(++m_word);
        m_composer.setInputText(m_composer.inputText() + m_pending.front());
        m_pending.remove(0, 1);
        if (!m_pending.isEmpty()) {
            m_timer.start(keystrokeMs);
            return;
        }
        std::printf("typed %d %lld\n", m_word, steadyMilliseconds());
        if (m_random.bounded(4) == 0) {
            m_composer.submitMemo();
            std::printf("sent %d %lld\n", m_word, steadyMilliseconds());
        }
        std::fflush(stdout);
        m_timer.start(m_random.bounded(3) == 0 ? int(m_random.bounded(1400)) : keystrokeMs);
    }

    ComposerModel &m_composer;
    int m_round;
    QRandomGenerator m_random;
    QTimer m_timer;
    QString m_pending;
    int m_word = 0;
};

// Holds the root's write queue with a job that never ends; returns once the job runs.
void holdWriteQueue(const QString &root)
{
    auto started = std::make_shared<QSemaphore>();
    std::thread([root, started] {
        DataWriteCoordinator::shared(root).exclusive([&started] {
            started->release();
            QSemaphore never;
            never.acquire();
        });
    }).detach();
    started->acquire();
}

template <typename Done>
void runUntil(const Done &done)
{
    while (!done()) {
        QCoreApplication::processEvents();
        QThread::msleep(1);
    }
}

// In the child: the send on `root`, stopped after `steps` file steps.
int sendOnce(const QString &root, bool edit, long steps)
{
    int argc = 1;
    char name[] = "ComposerSendWriter";
    char *argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    const DataRootLock lock(root);
    DayViewModel model(DayStore(DiskPaths(root)), nullptr);
    ComposerModel composer(model, ComposerSeams{});
    if (edit) {
        const Memo memo = model.dayStore().listMemos(ComposerSendSteps::memoDay).first();
        composer.beginInputMemoEditing(memo, ComposerSendSteps::memoDay);
        runUntil([&] { return composer.inputEditContext().has_value(); });
    }
    const QString start = composer.inputText();
    composer.setInputText(start + ComposerSendSteps::firstHalf);
    composer.saveQuickInputDraft();
    DraftWriteQueue::shared().run(root, [] {});
    composer.setInputText(start + ComposerSendSteps::firstHalf + ComposerSendSteps::secondHalf);

    StepKiller::arm(steps);
    composer.submitMemo();
    runUntil([&] { return !composer.isSubmitting(); });
    // The draft saved once the memo is written.
    DraftWriteQueue::shared().run(root, [] {});
    StepKiller::arm(0);
    return composer.inputText().isEmpty() && composer.heldSends().isEmpty() ? 0 : 3;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc == 5 && std::string_view(argv[1]) == "steps") {
        // No application here: each child makes its own, so this process starts no thread.
        const QString fixture = QString::fromLocal8Bit(argv[2]);
        const QString runs = QString::fromLocal8Bit(argv[3]);
        const bool edit = std::string_view(argv[4]) == "edit";
        return StepRuns::runEveryStep(fixture, runs,
                                      [edit](const QString &root, long steps) { return sendOnce(root, edit, steps); });
    }
    QCoreApplication app(argc, argv);
    const bool held = argc == 4 && std::string_view(argv[3]) == "held";
    if (argc != 3 && !held) {
        std::fprintf(stderr, "usage: ComposerSendWriter <root> <round> [held]\n"
                             "       ComposerSendWriter steps <fixture> <runs> new|edit\n");
        return 2;
    }
    const QString root = QString::fromLocal8Bit(argv[1]);
    DayViewModel model(DayStore(DiskPaths(root)), nullptr);
    if (held)
        holdWriteQueue(root);
    ComposerModel composer(model, ComposerSeams{});
    composer.viewShown();
    std::printf("ready\n");
    std::fflush(stdout);
    Typist typist(composer, QString::fromLatin1(argv[2]).toInt());
    typist.start();
    return app.exec();
}
