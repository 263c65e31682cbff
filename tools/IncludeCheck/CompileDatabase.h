#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The translation units of a build, read from its compile_commands.json, as the include check
// compiles them: each source file on its own, with the arguments its build gave it.
//
// A unity batch (a generated file that includes several sources in turn) stands for its
// sources: each but the first saw the ones before it, so a header it lacks may have come from
// a neighbour. The first, like a file the build compiled alone without a forced include (a
// precompiled header), was already compiled on its own and is left out.
class CompileDatabase {
public:
    struct Unit {
        QString directory;
        // The compiler's arguments without the compiler, the output and the source.
        QStringList arguments;
        QString source;
    };

    // Throws std::runtime_error, with the reason, when the file cannot be read or parsed.
    static QList<Unit> unitsToCheck(const QString &compileCommandsPath);

    // The words of a command line as a POSIX shell splits it: blanks separate, single quotes
    // keep everything, double quotes keep all but a backslash before \ " $ or `, a backslash
    // elsewhere keeps the next character.
    static QStringList shellWords(const QString &command);
};
