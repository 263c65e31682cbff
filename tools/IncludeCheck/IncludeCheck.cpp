#include "tools/IncludeCheck/IncludeCheck.h"

#include "tools/IncludeCheck/IncludeChain.h"
#include "tools/IncludeCheck/ProcessQueue.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QStringList>

#include <algorithm>
#include <utility>

namespace {

// Warnings only one compiler knows, and arguments that do nothing when nothing is generated.
const QStringList toleratedArguments{QStringLiteral("-Wno-unknown-warning-option"),
                                     QStringLiteral("-Wno-unused-command-line-argument")};

QString keyOf(const CompileDatabase::Unit &unit, const QString &header)
{
    return unit.directory + QLatin1Char('\n') + unit.arguments.join(QLatin1Char('\n')) + QLatin1Char('\n') + header;
}

} // namespace

IncludeCheck::Outcome IncludeCheck::run(const QList<CompileDatabase::Unit> &units, const Options &options)
{
    // The headers each unit begins with, and how many units with its arguments begin with each.
    QList<QStringList> chains;
    QHash<QString, int> sharing;
    for (const CompileDatabase::Unit &unit : units) {
        QStringList chain = IncludeChain::of(unit.source, unit.arguments, unit.directory);
        for (const QString &header : std::as_const(chain))
            ++sharing[keyOf(unit, header)];
        chains.append(std::move(chain));
    }

    // Absolute: the compiler runs in each unit's own folder.
    QDir work(QDir(options.workFolder).absolutePath());
    work.removeRecursively();
    work.mkpath(QStringLiteral("."));
    QHash<QString, QString> precompiledOf;
    QList<QString> chosen(units.size());
    QList<ProcessQueue::Command> builds;
    QList<QString> buildKeys;
    for (qsizetype i = 0; i < units.size(); ++i) {
        const CompileDatabase::Unit &unit = units.at(i);
        // The earliest header of the chain (the one that covers the most text) that at least
        // half as many units begin with as its most shared one: a precompiled header then
        // serves many files and still spares each most of its parsing.
        int mostSharing = 0;
        for (const QString &header : chains.at(i))
            mostSharing = std::max(mostSharing, sharing.value(keyOf(unit, header)));
        QString best;
        int bestSharing = 0;
        for (const QString &header : chains.at(i)) {
            const int shared = sharing.value(keyOf(unit, header));
            if (2 * shared >= mostSharing) {
                best = header;
                bestSharing = shared;
                break;
            }
        }
        if (bestSharing >= options.sharedBy) {
            const QString &header = best;
            const QString key = keyOf(unit, header);
            if (!precompiledOf.contains(key)) {
                const QString headerFile = work.filePath(QStringLiteral("start-%1.hpp").arg(precompiledOf.size()));
                QFile file(headerFile);
                if (!file.open(QIODevice::WriteOnly) || file.write((header + QLatin1Char('\n')).toUtf8()) < 0)
                    continue;
                file.close();
                const QString precompiled = headerFile + QLatin1String(".pch");
                precompiledOf.insert(key, precompiled);
                builds.append({options.compiler,
                               unit.arguments + toleratedArguments
                                   + QStringList{QStringLiteral("-x"), QStringLiteral("c++-header"), headerFile,
                                                 QStringLiteral("-o"), precompiled},
                               unit.directory});
                buildKeys.append(key);
            }
            chosen[i] = precompiledOf.value(key);
        }
    }
    // A header that does not build alone precompiles nothing: its units are checked without
    // it, and fail there as they would.
    const QList<ProcessQueue::Result> built = ProcessQueue::run(builds, options.jobs);
    for (qsizetype b = 0; b < builds.size(); ++b) {
        if (built.at(b).exitCode == 0)
            continue;
        const QString failed = precompiledOf.value(buildKeys.at(b));
        for (QString &precompiled : chosen)
            if (precompiled == failed)
                precompiled.clear();
    }

    QList<ProcessQueue::Command> checks;
    Outcome outcome;
    for (qsizetype i = 0; i < units.size(); ++i) {
        const CompileDatabase::Unit &unit = units.at(i);
        QStringList arguments = unit.arguments + toleratedArguments + QStringList{QStringLiteral("-fsyntax-only")};
        if (!chosen.at(i).isEmpty()) {
            arguments += {QStringLiteral("-include-pch"), chosen.at(i)};
            ++outcome.precompiled;
        }
        arguments.append(unit.source);
        checks.append({options.compiler, arguments, unit.directory});
    }
    const QList<ProcessQueue::Result> checked = ProcessQueue::run(checks, options.jobs);
    outcome.checked = int(units.size());
    for (qsizetype i = 0; i < units.size(); ++i)
        if (checked.at(i).exitCode != 0)
            outcome.failures.append({units.at(i).source, checked.at(i).output});
    return outcome;
}
