#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// Runs commands, a given number at a time, and waits for all of them.
class ProcessQueue {
public:
    struct Command {
        QString program;
        QStringList arguments;
        QString directory;
    };
    struct Result {
        // -1 when the program did not start or crashed.
        int exitCode = -1;
        // Standard output and error, in the order written.
        QByteArray output;
    };

    // The results in the order of `commands`.
    static QList<Result> run(const QList<Command> &commands, int atOnce);
};
