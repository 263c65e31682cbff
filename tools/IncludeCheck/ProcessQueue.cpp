/*
 * Starts up to `atOnce` processes and lets each one that ends start the next, all driven by
 * signals in a local event loop on the calling thread. Results are stored by command index, so the
 * order of finishing does not matter.
 */
#include "tools/IncludeCheck/ProcessQueue.h"

#include <QEventLoop>
#include <QProcess>

#include <algorithm>
#include <memory>
#include <vector>

QList<ProcessQueue::Result> ProcessQueue::run(const QList<Command> &commands, int atOnce)
{
    QList<Result> results(commands.size());
    // Holds every process until run() returns, as none may be deleted inside its own signal.
    std::vector<std::unique_ptr<QProcess>> running;
    QEventLoop loop;
    qsizetype next = 0;
    qsizetype finished = 0;
    // Receives itself as `self` because a lambda cannot name itself; the handlers copy it to start
    // later commands.
    const auto startNext = [&](auto &&self) -> void {
        if (next >= commands.size())
            return;
        const qsizetype index = next++;
        const Command &command = commands.at(index);
        auto process = std::make_unique<QProcess>();
        process->setProcessChannelMode(QProcess::MergedChannels);
        process->setWorkingDirectory(command.directory);
        QProcess *started = process.get();
        QObject::connect(started, &QProcess::finished, &loop,
                         [&, self, index, started](int exitCode, QProcess::ExitStatus status) {
                             results[index] = {status == QProcess::NormalExit ? exitCode : -1, started->readAll()};
                             ++finished;
                             self(self);
                             if (finished == commands.size())
                                 loop.quit();
                         });
        QObject::connect(started, &QProcess::errorOccurred, &loop, [&, self, index, started](QProcess::ProcessError error) {
            // Other errors, such as a crash, are followed by finished(); counting them here would
            // count the command twice.
            if (error != QProcess::FailedToStart)
                return;
            results[index] = {-1, started->errorString().toUtf8()};
            ++finished;
            self(self);
            if (finished == commands.size())
                loop.quit();
        });
        running.push_back(std::move(process));
        started->start(command.program, command.arguments);
    };
    for (int i = 0; i < std::max(atOnce, 1); ++i)
        startNext(startNext);
    // With no commands, or when every start failed at once, quit() has no loop to end and exec()
    // would wait forever.
    if (finished < commands.size())
        loop.exec();
    return results;
}
