/*
 * Checks how the data root is chosen from environment variables and how a test root folder is
 * taken into use on disk. The choice tests build an environment, pass it to fromEnvironment with a
 * temporary directory and a number, and compare the kind and path that come back. The folder tests
 * work on real folders inside a TempRoot and read their permission bits back. There claim and
 * check refuse links and files alike by throwing Refused, but for a missing folder claim makes it
 * while check leaves it missing.
 */
#include "Shell/DataRootChoice.h"
#include "Shell/TestRootFolder.h"
#include "support/TempRoot.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

using Kind = DataRootChoice::Kind;

// Starts from an empty QProcessEnvironment instead of the system one, so variables set on the
// machine that runs the tests cannot change a case. Names and values are decoded as UTF-8, which
// the Chinese fixture name needs. A name given twice keeps its last value.
QProcessEnvironment environment(std::initializer_list<std::pair<const char *, const char *>> variables)
{
    QProcessEnvironment result;
    for (const auto &[name, value] : variables)
        result.insert(QString::fromUtf8(name), QString::fromUtf8(value));
    return result;
}

TEST(DataRootChoiceTest, ChoosesTheRootFromTheEnvironment)
{
    struct Case {
        const char *name;
        QProcessEnvironment environment;
        Kind kind;
        QString folder; // inside the temporary directory; empty for the normal root
    };
    // The kept characters of a fixture name are joined with nothing in their place: "smoke test/1"
    // loses its space and slash and becomes "smoketest1", while the hyphen in "a-b" stays. A name
    // that loses everything still selects the fixture and leaves the bare prefix.
    const Case cases[] = {
        {"nothing set", environment({}), Kind::normal, {}},
        {"fixture name filtered", environment({{"ZAVELO_UI_TESTING", "1"}, {"ZAVELO_UI_FIXTURE", "smoke test/1"}}),
         Kind::uiFixture, "Zavelo-UIFixture-smoketest1"},
        {"UI testing must be exactly 1", environment({{"ZAVELO_UI_TESTING", "yes"}, {"ZAVELO_UI_FIXTURE", "x"}}),
         Kind::normal, {}},
        {"UI testing true is off too", environment({{"ZAVELO_UI_TESTING", "true"}}), Kind::normal, {}},
        {"test host, even empty", environment({{"ZAVELO_TEST_HOST", ""}}), Kind::testHost, "Zavelo-TestHost-4242"},
        {"test host with UI testing off", environment({{"ZAVELO_TEST_HOST", "x"}, {"ZAVELO_UI_TESTING", "0"}}),
         Kind::testHost, "Zavelo-TestHost-4242"},
        {"UI fixture wins over test host",
         environment({{"ZAVELO_TEST_HOST", "1"}, {"ZAVELO_UI_TESTING", "1"}, {"ZAVELO_UI_FIXTURE", "a-b"}}),
         Kind::uiFixture, "Zavelo-UIFixture-a-b"},
        {"Chinese letters kept, punctuation dropped",
         environment({{"ZAVELO_UI_TESTING", "1"}, {"ZAVELO_UI_FIXTURE", "日记_测试.v2/Ⅻ"}}), Kind::uiFixture,
         "Zavelo-UIFixture-日记测试v2Ⅻ"},
        {"fixture of dropped characters only", environment({{"ZAVELO_UI_TESTING", "1"}, {"ZAVELO_UI_FIXTURE", "_./"}}),
         Kind::uiFixture, "Zavelo-UIFixture-"},
        {"empty fixture is still the fixture", environment({{"ZAVELO_UI_TESTING", "1"}, {"ZAVELO_UI_FIXTURE", ""}}),
         Kind::uiFixture, "Zavelo-UIFixture-"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The directory and the number are passed in, so the expected paths are fixed. A test host
        // case gives "/tmp/run/Zavelo-TestHost-4242".
        const DataRootChoice choice = DataRootChoice::fromEnvironment(c.environment, QStringLiteral("/tmp/run"), 4242);
        EXPECT_EQ(choice.kind, c.kind);
        EXPECT_EQ(choice.isTestRoot(), c.kind != Kind::normal);
        // For the normal root the path must be empty. QString compares null and empty as equal, so
        // either passes.
        EXPECT_EQ(choice.testRootPath, c.folder.isEmpty() ? QString() : QStringLiteral("/tmp/run/") + c.folder);
    }
}

// U+0301 is a combining mark, not a letter, so a filter that judged code points one by one would
// drop it and leave "cafe". The Arabic-Indic digit ٣ counts as a number although it is not ASCII.
TEST(DataRootChoiceTest, FixtureKeepsWholeClustersOfLettersAndNumbers)
{
    // "é" written as e + combining acute stays whole; an emoji is no letter.
    EXPECT_EQ(DataRootChoice::fixtureFolderName(QStringLiteral("cafe\u0301 🙂 ٣")), QStringLiteral("cafe\u0301٣"));
}

TEST(DataRootChoiceTest, UiTestingWithoutFixtureGetsAFreshUuidEachRun)
{
    // The fixture variable is absent here, which differs from being set but empty: the empty one
    // gives the bare prefix, the absent one gets a UUID after it.
    const QProcessEnvironment env = environment({{"ZAVELO_UI_TESTING", "1"}});
    const QString first = DataRootChoice::fromEnvironment(env, QStringLiteral("/t"), 1).testRootPath;
    const QString second = DataRootChoice::fromEnvironment(env, QStringLiteral("/t"), 1).testRootPath;
    // Fixes the UUID's form as upper-case hex in groups of 8-4-4-4-12 without braces. QUuid's
    // default text is lower case with braces, so it would not match.
    const QRegularExpression expected(QStringLiteral("^/t/Zavelo-UIFixture-[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$"),
                                      QRegularExpression::UseUnicodePropertiesOption);
    EXPECT_TRUE(expected.match(first).hasMatch()) << first.toStdString();
    EXPECT_TRUE(expected.match(second).hasMatch()) << second.toStdString();
    EXPECT_NE(first, second);
}

// Uses lstat so that a link would report its own mode and not its target's. The mask drops the
// file type but keeps the set-id and sticky bits, so a comparison with 0700 fails if one of those
// is set. If lstat fails, the test is marked failed and the zeroed struct gives 0.
mode_t modeOf(const QString &path)
{
    struct stat status {};
    EXPECT_EQ(::lstat(QFile::encodeName(path).constData(), &status), 0);
    return status.st_mode & 07777;
}

TEST(TestRootFolderTest, CreatesAPrivateFolderAndReusesOnlyOwnFolders)
{
    const TempRoot temp;
    const QString fresh = temp.filePath(QStringLiteral("Zavelo-UIFixture-a"));
    TestRootFolder::claim(fresh);
    EXPECT_TRUE(QFileInfo(fresh).isDir());
    EXPECT_EQ(modeOf(fresh), 0700u);

    // A second run of the same fixture uses the folder again, narrowed back to 0700.
    ASSERT_EQ(::chmod(QFile::encodeName(fresh).constData(), 0755), 0);
    // The file shows that a repeated claim keeps the folder's contents and does not empty or
    // recreate it.
    temp.write(QStringLiteral("Zavelo-UIFixture-a/kept.md"), QByteArray("x"));
    TestRootFolder::claim(fresh);
    EXPECT_EQ(modeOf(fresh), 0700u);
    EXPECT_TRUE(temp.exists(QStringLiteral("Zavelo-UIFixture-a/kept.md")));

    // A link someone planted under the predictable name is refused, and so is a file.
    const QString planted = temp.filePath(QStringLiteral("Zavelo-UIFixture-b"));
    // The link leads to the folder that was claimed successfully just above, so the refusal must
    // come from the link itself and not from its target.
    ASSERT_TRUE(QFile::link(fresh, planted));
    EXPECT_THROW(TestRootFolder::claim(planted), TestRootFolder::Refused);
    temp.write(QStringLiteral("Zavelo-UIFixture-c"), QByteArray());
    EXPECT_THROW(TestRootFolder::claim(temp.filePath(QStringLiteral("Zavelo-UIFixture-c"))), TestRootFolder::Refused);
    EXPECT_THROW(TestRootFolder::claim(temp.filePath(QStringLiteral("missing/parent"))), TestRootFolder::Refused);
}

// The start only checks: a missing folder stays missing, one of this user's is narrowed back
// to 0700, and a link or file under the name is refused as the claim refuses it.
TEST(TestRootFolderTest, TheStartChecksWhatStandsAtTheNameAndMakesNothing)
{
    const TempRoot temp;
    const QString missing = temp.filePath(QStringLiteral("Zavelo-UIFixture-a"));
    TestRootFolder::check(missing);
    EXPECT_FALSE(temp.exists(QStringLiteral("Zavelo-UIFixture-a")));

    // The mode given to mkdir is reduced by the umask. With the common 022 the folder really is
    // 0755 here, so the 0700 seen afterwards is the work of check.
    ASSERT_EQ(::mkdir(QFile::encodeName(missing).constData(), 0755), 0);
    TestRootFolder::check(missing);
    EXPECT_EQ(modeOf(missing), 0700u);

    const QString planted = temp.filePath(QStringLiteral("Zavelo-UIFixture-b"));
    ASSERT_TRUE(QFile::link(missing, planted));
    EXPECT_THROW(TestRootFolder::check(planted), TestRootFolder::Refused);
    temp.write(QStringLiteral("Zavelo-UIFixture-c"), QByteArray());
    EXPECT_THROW(TestRootFolder::check(temp.filePath(QStringLiteral("Zavelo-UIFixture-c"))), TestRootFolder::Refused);
}

} // namespace
