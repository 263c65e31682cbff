/*
 * Runs one benchmark command per process. The first argument decides which kind of Qt application
 * is created; the parsed options then pick a function from a table, and its JSON object is printed
 * as one line. The exit code is 0 for a result, 1 when the command throws and 2 when the arguments
 * name no known command. Messages go to standard error, so standard output carries only JSON for a
 * script to read.
 */
#include "BackupBench.h"
#include "BenchCommands.h"
#include "BenchOptions.h"
#include "CardBench.h"
#include "HealthBench.h"
#include "OverviewBench.h"
#include "RecordStartBench.h"
#include "ReviewBench.h"
#include "SidebarBench.h"
#include "StallBench.h"
#include "TextBench.h"
#include "TimelineBench.h"

#include "DesignSystem/DSApplicationStyle.h"

#include <QApplication>
#include <QJsonDocument>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>

namespace {
// Kept by hand beside the command table in main(): a new command needs an entry in both, and one
// that shows widgets also belongs in the check at the top of main().
const char *usage = "usage: zavelo-bench <command> [--option value]...\n"
                    "  corpus    --root DIR --memos N [--seed S]\n"
                    "  index     --root DIR\n"
                    "  search    --root DIR --query Q [--repeat K] [--limit L]\n"
                    "  roundtrip --root DIR\n"
                    "  save      --root DIR --count N\n"
                    "  backup    --root DIR\n"
                    "  timeline  --root DIR [--repeat K]\n"
                    "  cards     --root DIR [--count N] [--repeat K]\n"
                    "  sidebar   --root DIR [--repeat K]\n"
                    "  overview  --root DIR --month yyyy-MM [--repeat K]\n"
                    "  health    --root DIR\n"
                    "  review    --root DIR --month yyyy-MM [--repeat K]\n"
                    "  text      [--chars N] [--tags-every K] [--repeat R] [--one-line 1]\n"
                    "  stalls    --root DIR\n"
                    "  recordstart\n";
}

// Developer tooling: every command prints one JSON object on standard output.
int main(int argc, char **argv)
{
    // The card, stall and record-start commands lay widgets out, offscreen unless a platform is
    // named.
    const bool widgets = argc > 1
        && (qstrcmp(argv[1], "cards") == 0 || qstrcmp(argv[1], "stalls") == 0 || qstrcmp(argv[1], "recordstart") == 0);
    // Qt picks its platform while QApplication is constructed, so the variable has to be set
    // before that. A value the caller has set wins.
    if (widgets && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The command is read from argv directly because the options can only be parsed once an
    // application exists, and its type depends on the command. The other commands get a
    // QCoreApplication, which needs no display.
    std::unique_ptr<QCoreApplication> app =
        widgets ? std::make_unique<QApplication>(argc, argv) : std::make_unique<QCoreApplication>(argc, argv);
    // Widgets drawn as the application draws them.
    if (widgets)
        DSApplicationStyle::install();
    QCoreApplication &application = *app;
    // mid(1) drops the program's name, so the command comes first.
    const std::optional<BenchOptions> options = BenchOptions::parse(application.arguments().mid(1));
    const std::map<QString, std::function<QJsonObject(const BenchOptions &)>> commands = {
        {QStringLiteral("corpus"), BenchCommands::corpus},     {QStringLiteral("index"), BenchCommands::index},
        {QStringLiteral("search"), BenchCommands::search},     {QStringLiteral("roundtrip"), BenchCommands::roundtrip},
        {QStringLiteral("save"), BenchCommands::save},         {QStringLiteral("backup"), BenchCommands::backup},
        {QStringLiteral("timeline"), BenchCommands::timeline}, {QStringLiteral("cards"), BenchCommands::cards},
        {QStringLiteral("sidebar"), BenchCommands::sidebar},   {QStringLiteral("overview"), BenchCommands::overview},
        {QStringLiteral("health"), BenchCommands::health},     {QStringLiteral("text"), BenchCommands::text},
        {QStringLiteral("review"), BenchCommands::review},     {QStringLiteral("stalls"), BenchCommands::stalls},
        {QStringLiteral("recordstart"), BenchCommands::recordStart},
    };
    // Arguments that do not parse and a command that is not in the table both end at end(), so one
    // check covers them. Past it, options is known to hold a value.
    const auto command = options ? commands.find(options->command()) : commands.end();
    if (command == commands.end()) {
        std::fputs(usage, stderr);
        return 2;
    }
    try {
        // The command finishes before its result is printed, so one that throws leaves no
        // half-written JSON behind.
        const QByteArray json = QJsonDocument(command->second(*options)).toJson(QJsonDocument::Compact);
        std::fwrite(json.constData(), 1, size_t(json.size()), stdout);
        std::fputc('\n', stdout);
        return 0;
    } catch (const std::exception &error) {
        // Reports failures such as the exceptions StallCorpora throws when it cannot create or
        // rename a folder.
        std::fprintf(stderr, "zavelo-bench: %s\n", error.what());
        return 1;
    }
}
