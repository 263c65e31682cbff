// Types into the composer and sends, until it is killed:
//
//   ComposerSendWriter <root> <round>
//
// restores the draft the last run left in the data root, then types words "r<round>w<n>"
// one character every few milliseconds, now and then pausing or sending. It prints
// "ready", then "typed <n> <ms>" after each word and "sent <n> <ms>" after each send (the
// word <n> being the last one sent), <ms> on the steady clock the killing process reads too.
// Everything runs as in the application: the drafts' queue, the worker pool, the root's
// write queue and real timers.

#include "Core/Storage/DayStore.h"
#include "Editor/DayFeed/ComposerModel.h"
#include "Editor/ViewModel/DayViewModel.h"

#include <QCoreApplication>
#include <QRandomGenerator>
#include <QTimer>
#include <chrono>
#include <cstdio>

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
            m_pending = QStringLiteral("r%1w%2 ").arg(m_round).arg(++m_word);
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

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: ComposerSendWriter <root> <round>\n");
        return 2;
    }
    DayViewModel model(DayStore(DiskPaths(QString::fromLocal8Bit(argv[1]))), nullptr);
    ComposerModel composer(model, ComposerSeams{});
    composer.viewShown();
    std::printf("ready\n");
    std::fflush(stdout);
    Typist typist(composer, QString::fromLatin1(argv[2]).toInt());
    typist.start();
    return app.exec();
}
