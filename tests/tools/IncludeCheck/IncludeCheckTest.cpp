/*
 * Tests how sources are picked from a compilation database, how the chain of first includes is
 * followed, how each picked source is compiled on its own, and which sources a set of changed
 * files concerns. Each test that needs files writes a tiny project into a TempRoot of its own. The
 * IncludeCheck test joins the steps: its database names a unity batch, unitsToCheck() turns that
 * into units, and run() compiles them. It needs a real clang++ and changes the working folder of
 * the process while it runs.
 */
#include "support/TempRoot.h"
#include "tools/IncludeCheck/ChangedFiles.h"
#include "tools/IncludeCheck/CompileDatabase.h"
#include "tools/IncludeCheck/IncludeChain.h"
#include "tools/IncludeCheck/IncludeCheck.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>

namespace {

// Joins words with bars, so that a table can spell a list as one literal and a failure prints
// readably. An empty word still shows: {"", "x"} gives "|x". An empty list and a list of one empty
// word look the same.
std::string text(const QStringList &words)
{
    return words.join(QLatin1Char('|')).toStdString();
}

// A compilation database of `entries`, each {source, extra arguments}, compiled in `root`.
void writeDatabase(const TempRoot &root, const QList<QPair<QString, QString>> &entries)
{
    // Paths go into the command unquoted, so the root's path must hold no spaces or quotes. An
    // empty `extra` leaves two spaces in a row, which the splitting has to take as one gap.
    QJsonArray array;
    for (const auto &[source, extra] : entries)
        array.append(QJsonObject{
            {QStringLiteral("directory"), root.path()},
            {QStringLiteral("command"), QStringLiteral("clang++ -std=c++20 -I%1 %2 -o out.o -c %3")
                                            .arg(root.path(), extra, root.filePath(source))},
            {QStringLiteral("file"), root.filePath(source)}});
    root.write(QStringLiteral("compile_commands.json"), QJsonDocument(array).toJson());
}

// Keeps the order of the units, so comparing the result checks their order too.
QStringList sourcesOf(const QList<CompileDatabase::Unit> &units)
{
    QStringList sources;
    for (const CompileDatabase::Unit &unit : units)
        sources.append(unit.source);
    return sources;
}

} // namespace

TEST(CompileDatabase, SplitsACommandAsAShellDoes)
{
    const struct {
        const char *command;
        const char *words;
    } cases[] = {
        {"clang++  -c   a.cpp", "clang++|-c|a.cpp"},
        {R"(-DDIR=\"/work/build\")", R"(-DDIR="/work/build")"},
        {R"(-DDIR="\"/work/build dir\"")", R"(-DDIR="/work/build dir")"},
        {R"(-DA="x \"y\" \z")", R"(-DA=x "y" \z)"},
        {R"('it''s' a\ b)", "its|a b"},
        {R"("" x)", "|x"},
        {"", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(text(CompileDatabase::shellWords(QString::fromUtf8(c.command))), c.words) << c.command;
    // A quote left open is an error, not a word that runs to the end.
    EXPECT_THROW(CompileDatabase::shellWords(QStringLiteral("a \"b")), std::runtime_error);
    EXPECT_THROW(CompileDatabase::shellWords(QStringLiteral("a 'b")), std::runtime_error);
}

// A unity batch stands for its files but the first, which nothing came before; a file the
// build compiled alone is left out unless a header was forced in front of it.
TEST(CompileDatabase, TakesTheFilesABatchOrAForcedHeaderMayHaveHelped)
{
    // None of the .cpp files is created: the units must come from the database and the text of the
    // batch alone.
    const TempRoot root;
    root.write(QStringLiteral("Unity/unity_0_cxx.cxx"),
               QStringLiteral("/* generated */\n#include \"%1\"\n#include \"%2\"\n#include \"%3\"\n")
                   .arg(root.filePath(QStringLiteral("a.cpp")), root.filePath(QStringLiteral("b.cpp")),
                        root.filePath(QStringLiteral("c.cpp"))));
    // One entry for each case: a batch, a file compiled alone, a header forced in the way clang's
    // precompiled headers are, and one forced with a plain -include.
    writeDatabase(root, {{QStringLiteral("Unity/unity_0_cxx.cxx"), QString()},
                         {QStringLiteral("alone.cpp"), QString()},
                         {QStringLiteral("forced.cpp"), QStringLiteral("-Xclang -include-pch -Xclang pch.pch -Winvalid-pch")},
                         {QStringLiteral("gcc.cpp"), QStringLiteral("-include pch.hxx")}});
    const QList<CompileDatabase::Unit> units =
        CompileDatabase::unitsToCheck(root.filePath(QStringLiteral("compile_commands.json")));
    // a.cpp is missing as the first of its batch, and alone.cpp because nothing came before it.
    // The others keep the order of the database.
    EXPECT_EQ(sourcesOf(units), (QStringList{root.filePath(QStringLiteral("b.cpp")), root.filePath(QStringLiteral("c.cpp")),
                                             root.filePath(QStringLiteral("forced.cpp")),
                                             root.filePath(QStringLiteral("gcc.cpp"))}));
    for (const CompileDatabase::Unit &unit : units) {
        // The batch's files have no entry of their own, so they must take folder and arguments
        // from the batch. For forced.cpp, the -Xclang words and -Winvalid-pch have to go along
        // with the header.
        EXPECT_EQ(unit.directory, root.path());
        EXPECT_EQ(text(unit.arguments), text({QStringLiteral("-std=c++20"), QStringLiteral("-I") + root.path()}))
            << "no compiler, output, source or forced header";
    }
    // An empty list here would pass for a build with nothing to check.
    EXPECT_THROW(CompileDatabase::unitsToCheck(root.filePath(QStringLiteral("missing.json"))), std::runtime_error);
}

TEST(IncludeChain, FollowsTheFirstIncludeOfEachOwnHeaderWhileNothingComesBeforeIt)
{
    const TempRoot root;
    root.write(QStringLiteral("lib/Own.h"), QByteArray("#pragma once\n// the class\n#include \"Base.h\"\nclass Own {};\n"));
    root.write(QStringLiteral("lib/Base.h"), QByteArray("#pragma once\n/* base\n   of all */\n#include <QObject>\n"));
    root.write(QStringLiteral("lib/Macro.h"), QByteArray("#pragma once\n#define SIZE 3\n#include \"Base.h\"\n"));
    root.write(QStringLiteral("lib/Guarded.h"), QByteArray("#pragma once\n#if 1\n#include \"Base.h\"\n#endif\n"));
    root.write(QStringLiteral("lib/Loop.h"), QByteArray("#pragma once\n#include \"Loop.h\"\n"));
    // The chain is expected with full paths, although the sources name the headers only by file
    // name.
    const QString own = QStringLiteral("#include \"%1\"").arg(root.filePath(QStringLiteral("lib/Own.h")));
    const QString base = QStringLiteral("#include \"%1\"").arg(root.filePath(QStringLiteral("lib/Base.h")));
    const QString macro = QStringLiteral("#include \"%1\"").arg(root.filePath(QStringLiteral("lib/Macro.h")));
    const QString guarded = QStringLiteral("#include \"%1\"").arg(root.filePath(QStringLiteral("lib/Guarded.h")));
    const QString loop = QStringLiteral("#include \"%1\"").arg(root.filePath(QStringLiteral("lib/Loop.h")));
    // In the first case the walk goes from Own.h to Base.h and ends with <QObject>, since an angle
    // header is kept but not entered. Macro.h and Guarded.h are in the chain themselves, but
    // Base.h behind them is not, as it no longer comes first.
    const struct {
        const char *what;
        QByteArray source;
        QStringList chain;
    } cases[] = {
        {"own header, found through -I, to the angle header", "// file\n\n#include \"Own.h\"\nint a;\n",
         {own, base, QStringLiteral("#include <QObject>")}},
        {"an angle header first", "#include <vector>\n#include \"Own.h\"\n", {QStringLiteral("#include <vector>")}},
        {"code first", "int a;\n#include \"Own.h\"\n", {}},
        {"a definition before the header's include", "#include \"Macro.h\"\n", {macro}},
        {"an include under a condition", "#include \"Guarded.h\"\n", {guarded}},
        {"a header not found", "#include \"Missing.h\"\n", {}},
        {"a header that includes itself", "#include \"Loop.h\"\n", {loop}},
    };
    for (const auto &c : cases) {
        // The same file is overwritten for each case.
        root.write(QStringLiteral("src/file.cpp"), c.source);
        // Both the source and the folder after -I are relative, so they must be resolved against
        // the folder passed last, not the one the test runs in. -I and its folder are two words
        // here, and -DX has to be passed over.
        EXPECT_EQ(text(IncludeChain::of(QStringLiteral("src/file.cpp"),
                                        {QStringLiteral("-I"), QStringLiteral("lib"), QStringLiteral("-DX")}, root.path())),
                  text(c.chain))
            << c.what;
    }
}

// The check compiles each file on its own with the real compiler: a file that uses a type
// only an earlier file of its batch included fails, one that includes what it uses passes,
// and the header both begin with is precompiled once for them without hiding anything.
TEST(IncludeCheck, NamesTheFilesThatDoNotCompileOnTheirOwn)
{
    if (QStandardPaths::findExecutable(QStringLiteral("clang++")).isEmpty())
        GTEST_SKIP() << "clang++ is not installed";
    const TempRoot root;
    // Start.h does not bring in Widget, so precompiling it cannot hide what lacking.cpp lacks.
    root.write(QStringLiteral("Start.h"), QByteArray("#pragma once\n#include <string>\n"));
    root.write(QStringLiteral("Widget.h"), QByteArray("#pragma once\nstruct Widget { int size = 0; };\n"));
    root.write(QStringLiteral("first.cpp"), QByteArray("#include \"Start.h\"\n#include \"Widget.h\"\nWidget first;\n"));
    root.write(QStringLiteral("lacking.cpp"), QByteArray("#include \"Start.h\"\nint lacking() { return Widget().size; }\n"));
    root.write(QStringLiteral("complete.cpp"),
               QByteArray("#include \"Start.h\"\n#include \"Widget.h\"\nstd::string complete = \"a\";\nWidget w;\n"));
    // In this order lacking.cpp would compile inside the batch, because first.cpp has included
    // Widget.h before it.
    root.write(QStringLiteral("Unity/unity_0_cxx.cxx"),
               QStringLiteral("#include \"%1\"\n#include \"%2\"\n#include \"%3\"\n")
                   .arg(root.filePath(QStringLiteral("first.cpp")), root.filePath(QStringLiteral("lacking.cpp")),
                        root.filePath(QStringLiteral("complete.cpp"))));
    writeDatabase(root, {{QStringLiteral("Unity/unity_0_cxx.cxx"), QString()}});

    IncludeCheck::Options options;
    // Named from the folder the check runs in, as a build folder given on the command line
    // is: the compiler runs in the units' folder and must still find the precompiled header.
    const QString before = QDir::currentPath();
    // A folder other than the units' own: a relative "work" taken from the wrong one would be
    // root/work instead of root/here/work.
    ASSERT_TRUE(QDir(root.path()).mkpath(QStringLiteral("here")));
    ASSERT_TRUE(QDir::setCurrent(root.filePath(QStringLiteral("here"))));
    // Used as a scope guard: the "deleter" frees nothing and only goes back to the old folder,
    // also when an ASSERT leaves the test early. It is declared after `before` and `root`, so it
    // runs while both still exist.
    const std::unique_ptr<const QString, void (*)(const QString *)> back(&before, [](const QString *path) {
        QDir::setCurrent(*path);
    });
    options.workFolder = QStringLiteral("work");
    const IncludeCheck::Outcome outcome = IncludeCheck::run(
        CompileDatabase::unitsToCheck(root.filePath(QStringLiteral("compile_commands.json"))), options);
    // lacking.cpp and complete.cpp; first.cpp opens the batch and is not checked.
    EXPECT_EQ(outcome.checked, 2);
    EXPECT_EQ(outcome.precompiled, 2) << "both begin with Start.h";
    // An ASSERT, because first() below must not be called on an empty list.
    ASSERT_EQ(outcome.failures.size(), 1);
    EXPECT_EQ(outcome.failures.first().source, root.filePath(QStringLiteral("lacking.cpp")));
    // Shows that the file failed for the missing type and not for some other reason, such as a
    // precompiled header that was not found.
    EXPECT_TRUE(outcome.failures.first().output.contains("Widget")) << outcome.failures.first().output.toStdString();
}

// The files the latest commits changed, as git names them from the project folder: a source
// counts when it changed or includes a header of a changed header's name.
TEST(ChangedFiles, ASourceCountsWhenItOrAHeaderItIncludesChanged)
{
    const TempRoot root;
    root.write(QStringLiteral("app/View/Button.h"), QByteArray("#pragma once\n"));
    // Includes the header as "View/Button.h" while the change names it "app/View/Button.h", so the
    // two cannot be compared as whole paths.
    root.write(QStringLiteral("app/View/Button.cpp"), QByteArray("#include \"View/Button.h\"\n"));
    // Spaces before and after the # are still a valid include and must be recognised.
    root.write(QStringLiteral("tests/View/ButtonTest.cpp"), QByteArray("  #  include \"View/Button.h\"\nint t;\n"));
    root.write(QStringLiteral("tests/View/LabelTest.cpp"), QByteArray("#include <Button.h>\n// \"Button.h\"\n"));
    root.write(QStringLiteral("tests/View/Changed.cpp"), QByteArray("int c;\n"));
    // The changed names are relative to the root, while concerns() is asked with full paths. The
    // empty name at the end must not match a source.
    const ChangedFiles changed({QStringLiteral("app/View/Button.h"), QStringLiteral("tests/View/Changed.cpp"), QString()},
                               root.path());
    const struct {
        const char *source;
        bool counts;
    } cases[] = {
        {"app/View/Button.cpp", true},
        {"tests/View/ButtonTest.cpp", true},
        {"tests/View/Changed.cpp", true},
        {"tests/View/LabelTest.cpp", false}, // an angle include and a comment name no changed header
    };
    for (const auto &c : cases)
        EXPECT_EQ(changed.concerns(root.filePath(QString::fromUtf8(c.source))), c.counts) << c.source;
    // The same source counted above, so only the empty list can make the difference.
    EXPECT_FALSE(ChangedFiles({}, root.path()).concerns(root.filePath(QStringLiteral("app/View/Button.cpp"))))
        << "nothing changed";
}
