// Types into the composer and sends, until it is killed:
//
//   ComposerSendWriter <root> <round> [held]
//
// restores the draft the last run left in the data root, then types words "r<round>w<n>."
// one character every few milliseconds, now and then pausing or sending. Each word ends in a
// full stop, so one caught half typed ("r0w1" of "r0w12.") is never read as another. It prints
// "ready", then "typed <n> <ms>" after each word and "sent <n> <ms>" after each send (the
// word <n> being the last one sent), <ms> on the steady clock the killing process reads too.
// Everything runs as in the application: the drafts' queue, the worker pool, the root's
// write queue and real timers. With "held", a job holds the root's write queue from the
// start until the process is killed, as a backup's snapshot holds it: every send waits.

#include "Core/Storage/DataWriteCoordinator.h"
#include "Core/Storage/DayStore.h"
#include "Editor/DayFeed/ComposerModel.h"
#include "Editor/ViewModel/DayViewModel.h"

#include <QCoreApplication>
#include <QRandomGenerator>
#include <QSemaphore>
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

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const bool held = argc == 4 && std::string_view(argv[3]) == "held";
    if (argc != 3 && !held) {
        std::fprintf(stderr, "usage: ComposerSendWriter <root> <round> [held]\n");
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
