// zavelo-include-check: compiles every file of a build on its own, for syntax only, and names
// the ones that use a header they do not include (a unity batch or a precompiled header hid
// it from the build).
//
//   zavelo-include-check --build <build folder> [--compiler clang++] [--jobs N] [--changed <list>]
//
// With --changed, only the files a list of changed files concerns (ChangedFiles): one path a
// line, relative to the folder the check runs in, as `git log --name-only` prints them.
// Exits with 0 when every file compiles on its own, 1 when some do not, 2 on a usage or
// reading error.
#include "tools/IncludeCheck/ChangedFiles.h"
#include "tools/IncludeCheck/CompileDatabase.h"
#include "tools/IncludeCheck/IncludeCheck.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QMap>
#include <QTextStream>
#include <QThread>

#include <exception>

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    QTextStream out(stdout);
    QTextStream errors(stderr);
    const QStringList arguments = QCoreApplication::arguments().mid(1);
    QMap<QString, QString> values;
    for (qsizetype i = 0; i + 1 < arguments.size(); i += 2)
        values.insert(arguments.at(i), arguments.at(i + 1));
    bool jobsRead = true;
    const int jobs = values.value(QStringLiteral("--jobs"), QString::number(QThread::idealThreadCount())).toInt(&jobsRead);
    if (arguments.size() % 2 != 0 || !values.contains(QStringLiteral("--build")) || !jobsRead || jobs < 1) {
        errors << "usage: zavelo-include-check --build <build folder> [--compiler clang++] [--jobs N] [--changed <list>]\n";
        return 2;
    }
    const QDir build(values.value(QStringLiteral("--build")));
    try {
        QList<CompileDatabase::Unit> units =
            CompileDatabase::unitsToCheck(build.filePath(QStringLiteral("compile_commands.json")));
        if (values.contains(QStringLiteral("--changed"))) {
            QFile list(values.value(QStringLiteral("--changed")));
            if (!list.open(QIODevice::ReadOnly)) {
                errors << "zavelo-include-check: cannot read " << list.fileName() << ": " << list.errorString() << '\n';
                return 2;
            }
            const ChangedFiles changed(QString::fromUtf8(list.readAll()).split(QLatin1Char('\n')), QDir::currentPath());
            units.removeIf([&changed](const CompileDatabase::Unit &unit) { return !changed.concerns(unit.source); });
        }
        IncludeCheck::Options options;
        options.compiler = values.value(QStringLiteral("--compiler"), options.compiler);
        options.jobs = jobs;
        options.workFolder = build.filePath(QStringLiteral("include-check"));
        const IncludeCheck::Outcome outcome = IncludeCheck::run(units, options);
        for (const IncludeCheck::Failure &failure : outcome.failures)
            out << "== " << failure.source << " does not compile on its own:\n" << QString::fromUtf8(failure.output) << '\n';
        out << "include check: " << outcome.checked << " files compiled on their own (" << outcome.precompiled
            << " with their first headers precompiled), " << outcome.failures.size() << " failed\n";
        return outcome.failures.isEmpty() ? 0 : 1;
    } catch (const std::exception &error) {
        errors << "zavelo-include-check: " << error.what() << '\n';
        return 2;
    }
}
