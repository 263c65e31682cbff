/*
 * Runs a ConfigStore over a temporary data root and checks both what loads return and what is left
 * on disk: exact bytes, file names, permissions and log lines. Tests either plant a file through
 * the root, past the store, and load it, or save a record, wait on the returned future and read
 * the bytes back. The clock moves only when a test moves it, because the names of copies of
 * damaged files carry its second. The last tests freeze or occupy the DataWriteCoordinator found
 * by the root's path, which the store's saves go through as well.
 */
#include "Core/Storage/ConfigStore.h"

#include "Core/Concurrency/Background.h"
#include "Core/Models/DisplayConfig.h"
#include "Core/Storage/DataWriteCoordinator.h"
#include "Core/Storage/FileError.h"
#include "Core/Storage/SyncCalls.h"
#include "Core/Yaml/YamlDecoder.h"
#include "support/LogCapture.h"
#include "support/QueueHold.h"
#include "support/StorageTestKit.h"
#include "support/TempRoot.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <sys/stat.h>

using StorageTestKit::ManualClock;

namespace {

// The bare name, as load and save take it; configRelative adds the folder for checks made through
// the root.
const QString displayFile = QStringLiteral("display-config.yaml");

// A record whose keys are not in alphabetical order, with free text.
struct SampleRecord {
    QString zeta;
    QString alpha;

    bool operator==(const SampleRecord &) const = default;

    // The order of the inserts is what the key order test relies on: "zeta" goes in first, so a
    // writer that sorted its keys would put "alpha" ahead of it.
    YamlNode toYaml() const
    {
        YamlNode mapping = YamlNode::mapping();
        mapping.insert(QStringLiteral("zeta"), YamlNode::text(zeta));
        mapping.insert(QStringLiteral("alpha"), YamlNode::text(alpha));
        return mapping;
    }
    static SampleRecord fromYaml(const YamlNode &document)
    {
        const YamlDecoder decoder(document);
        // The braces fill the fields in the order they are declared, so reordering the fields
        // means reordering these two values as well.
        return {decoder.text(QStringLiteral("zeta")), decoder.text(QStringLiteral("alpha"))};
    }
};

class ConfigStoreTest : public ::testing::Test {
protected:
    QString configRelative(const QString &name) const { return QStringLiteral("_config/") + name; }

    // Members are built in the order they are declared, and the store's initialiser uses both the
    // root and the clock, so it has to stay last.
    TempRoot root;
    ManualClock clock{QDateTime::fromSecsSinceEpoch(1712300000)};
    ConfigStore store{DiskPaths(root.path()), clock.clock()};
};

TEST_F(ConfigStoreTest, LoadingWithoutAConfigFolderGivesNothingAndCreatesNothing)
{
    EXPECT_EQ(store.load<DisplayConfig>(displayFile), std::nullopt);
    EXPECT_FALSE(root.exists(QStringLiteral("_config")));
}

TEST_F(ConfigStoreTest, SavingCreatesTheFolderAndWritesTheDefaultDisplayFileExactly)
{
    // The write finishes through the future; without the wait, the read below could come before
    // the file exists.
    store.save(DisplayConfig::defaultConfig(), displayFile).waitForFinished();

    // Pins the byte format, not just the values: sizes are written with an exponent, so 12 appears
    // as 1.2e+1 and 14 as 1.4e+1.
    EXPECT_EQ(root.read(configRelative(displayFile)), QByteArrayLiteral("tagFontSize: 1.2e+1\n"
                                                                        "bodyFontSize: 1.4e+1\n"
                                                                        "seriesNumberAscending: false\n"
                                                                        "defaultShowsSeriesNumber: false\n"
                                                                        "linkDisplayMode: text\n"));
    EXPECT_EQ(store.load<DisplayConfig>(displayFile), DisplayConfig::defaultConfig());
    // Nothing but the file itself: no temporary left behind.
    EXPECT_EQ(root.files(), QStringList{configRelative(displayFile)});
}

TEST_F(ConfigStoreTest, KeepsTheRecordsKeyOrderAndWritesUnicodeAsItself)
{
    // An unquoted value starting with "#" would be read as a YAML comment, so this one survives
    // only if the writer quotes it.
    const SampleRecord record{QStringLiteral("读书 📚"), QStringLiteral("#FF0000")};
    store.save(record, QStringLiteral("sample.yaml")).waitForFinished();

    const QString text = QString::fromUtf8(root.read(configRelative(QStringLiteral("sample.yaml"))));
    // The expected prefix stops at "alpha:" so that the style of quoting stays open; the load
    // below checks the value itself.
    EXPECT_TRUE(text.startsWith(QStringLiteral("zeta: 读书 📚\nalpha:"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("\\u"))) << text.toStdString();
    EXPECT_EQ(store.load<SampleRecord>(QStringLiteral("sample.yaml")), record);
}

TEST_F(ConfigStoreTest, UndecodableFilesAreKeptAsidePrivatelyOncePerSecond)
{
    struct Case {
        const char *what;
        QByteArray content;
    };
    const QList<Case> cases = {
        {"an empty file", QByteArray()},
        {"only a comment", QByteArrayLiteral("# nothing here\n")},
        {"two documents", QByteArrayLiteral("tagFontSize: 12\nbodyFontSize: 14\n---\ntagFontSize: 13\n")},
        {"malformed YAML", QByteArrayLiteral("tagFontSize: [12\n")},
        {"a missing required key", QByteArrayLiteral("tagFontSize: 12\n")},
        {"a value of the wrong type", QByteArrayLiteral("tagFontSize: big\nbodyFontSize: 14\n")},
        {"an unknown link mode", QByteArrayLiteral("tagFontSize: 12\nbodyFontSize: 14\nlinkDisplayMode: chip\n")},
        {"a list instead of a mapping", QByteArrayLiteral("- 12\n- 14\n")},
    };
    qint64 second = 1712300000;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The step comes before the use, so the eight cases run at seconds 1712300001 to
        // 1712300008 and their copies get different names. The first is
        // "display-config.yaml.corrupt-1712300001".
        clock.set(QDateTime::fromSecsSinceEpoch(++second));
        root.write(configRelative(displayFile), c.content);
        const QString copy = configRelative(displayFile + QStringLiteral(".corrupt-") + QString::number(second));
        // Made anew for each case, so the count of error lines below covers this case's two loads
        // only.
        LogCapture log;

        EXPECT_THROW(store.load<DisplayConfig>(displayFile), ZaveloError);
        // The clock has not moved since the load above. This one must fail too, but add neither a
        // second copy nor a second error line.
        EXPECT_THROW(store.load<DisplayConfig>(displayFile), ZaveloError);

        ASSERT_TRUE(root.exists(copy));
        EXPECT_EQ(root.read(copy), c.content);
        // Qt reports the current user's rights as separate flags beside the owner's. They are
        // masked out, so what remains must be exactly mode 0600.
        EXPECT_EQ(QFileInfo(root.filePath(copy)).permissions() & ~(QFile::ReadUser | QFile::WriteUser),
                  QFile::ReadOwner | QFile::WriteOwner);
        EXPECT_EQ(root.read(configRelative(displayFile)), c.content) << "the damaged file stays in place";
        const QStringList errors = log.lines(QtCriticalMsg);
        ASSERT_EQ(errors.size(), 1) << errors.join(QLatin1Char('\n')).toStdString();
        // The file names must appear in the log only as "<private>".
        EXPECT_EQ(errors.first(), QStringLiteral("com.corvane.Zavelo.storage: ⚠️ ConfigStore: 配置 <private> "
                                                 "解析失败，已另存损坏副本 <private>"));
    }
    // One copy per failing second, and nothing else.
    EXPECT_EQ(root.files().filter(QStringLiteral(".corrupt-")).size(), cases.size());
}

// A file that stays damaged is copied aside once, however often it is loaded: each copy
// would be one more plain-text home for what it holds (a key typed into it long ago). The
// copy is its owner's alone from its creation on; the next save replaces the damaged file.
TEST_F(ConfigStoreTest, EachDamagedContentIsCopiedOnceAndOnlyItsOwnerEverReadsTheCopy)
{
    const QString aiFile = QStringLiteral("ai-config.yaml");
    const auto copies = [&] { return root.files().filter(QStringLiteral(".corrupt-")); };
    root.write(configRelative(aiFile), QByteArrayLiteral("apiKey: sk-secret\nprovider: [\n"));
    QStringList openToOthers;
    // Set before the load, since the hook has to run while the copy is being made; a look at the
    // finished file could not tell whether its rights were narrowed late.
    SyncCalls::beforeNext([&] {
        // The copy being flushed: whatever of it is on disk already.
        for (const QString &file : root.files()) {
            struct stat status {};
            // 077 covers the rights of group and others: a mode of 0644 leaves 044 and is listed,
            // 0600 leaves 0 and is not. The damaged file itself is skipped, as only the copy's
            // rights matter here.
            if (file != configRelative(aiFile)
                && ::stat(QFile::encodeName(root.filePath(file)).constData(), &status) == 0
                && (status.st_mode & 077) != 0)
                openToOthers.append(file);
        }
    });
    EXPECT_THROW(store.load<SampleRecord>(aiFile), ZaveloError);
    EXPECT_EQ(copies().size(), 1);
    EXPECT_TRUE(openToOthers.isEmpty()) << openToOthers.join(QLatin1Char(' ')).toStdString();

    // Each turn loads in a new second, so a copy would get a new name and raise the count. That it
    // stays at 1 shows that the content decides, not the time.
    for (int start = 0; start < 3; ++start) {
        clock.advanceMs(1000);
        EXPECT_THROW(store.load<SampleRecord>(aiFile), ZaveloError);
    }
    EXPECT_EQ(copies().size(), 1) << "the same damage is kept once";

    root.write(configRelative(aiFile), QByteArrayLiteral("provider: [other\n"));
    clock.advanceMs(1000);
    EXPECT_THROW(store.load<SampleRecord>(aiFile), ZaveloError);
    EXPECT_EQ(copies().size(), 2) << "other damage is kept too";

    const SampleRecord record{QStringLiteral("z"), QStringLiteral("a")};
    store.save(record, aiFile).waitForFinished();
    EXPECT_EQ(store.load<SampleRecord>(aiFile), record);
    EXPECT_EQ(copies().size(), 2) << "the copies stay";
}

// The settings folder may be a link the user made to a folder elsewhere: it is the
// application's own all the same, its settings read and written through the link, a
// damaged file kept aside there too; the link itself stays.
TEST_F(ConfigStoreTest, ASettingsFolderLinkedElsewhereIsReadAndWrittenThroughTheLink)
{
    TempRoot elsewhere;
    // There is no "_config/" in these names, because this root itself becomes the settings folder
    // through the link.
    elsewhere.write(displayFile,
                    QByteArrayLiteral("tagFontSize: 1.2e+1\nbodyFontSize: 1.6e+1\n"
                                      "seriesNumberAscending: false\ndefaultShowsSeriesNumber: false\n"
                                      "linkDisplayMode: text\n"));
    elsewhere.write(QStringLiteral("sample.yaml"), QByteArrayLiteral("zeta: [\n"));
    ASSERT_TRUE(QFile::link(elsewhere.path(), root.filePath(QStringLiteral("_config"))));

    const std::optional<DisplayConfig> loaded = store.load<DisplayConfig>(displayFile);
    ASSERT_TRUE(loaded);
    // 1.6e+1 in the linked file; the default is 14, so 16 can only have come through the link.
    EXPECT_EQ(loaded->bodyFontSize, 16);
    DisplayConfig changed = *loaded;
    changed.bodyFontSize = 18;
    store.save(changed, displayFile).waitForFinished();
    EXPECT_EQ(store.load<DisplayConfig>(displayFile), changed);
    EXPECT_THROW(store.load<SampleRecord>(QStringLiteral("sample.yaml")), ZaveloError);

    EXPECT_TRUE(QFileInfo(root.filePath(QStringLiteral("_config"))).isSymLink());
    // The clock was left at its start, hence 1712300000 in the copy's name. The list also shows
    // that the save left no temporary file in the linked folder.
    EXPECT_EQ(
        elsewhere.files(),
        (QStringList{displayFile, QStringLiteral("sample.yaml"), QStringLiteral("sample.yaml.corrupt-1712300000")}));
}

TEST_F(ConfigStoreTest, TextThatIsNotUtf8FailsWithoutACopy)
{
    // The bytes FF and FE cannot occur in UTF-8. The length counts 13 characters up to the space,
    // these two and the line end: 16.
    root.write(configRelative(displayFile), QByteArray("tagFontSize: \xff\xfe\n", 16));
    LogCapture log;
    EXPECT_THROW(store.load<DisplayConfig>(displayFile), FileError);
    EXPECT_EQ(root.files(), QStringList{configRelative(displayFile)});
    EXPECT_TRUE(log.lines(QtCriticalMsg).isEmpty());
}

// A pipe in place of "tags.yaml" once kept the window from appearing: loading it waited for
// a writer. It is refused unread, no copy is made of it, and the next save replaces it.
TEST_F(ConfigStoreTest, APipeInPlaceOfAFileIsRefusedUnreadAndReplacedByTheNextSave)
{
    // No save has run yet to create the folder, and mkfifo does not create missing parents.
    QDir().mkpath(root.filePath(QStringLiteral("_config")));
    ASSERT_EQ(::mkfifo(QFile::encodeName(root.filePath(configRelative(displayFile))).constData(), 0600), 0);
    const auto error = StorageTestKit::caught<FileError>([&] { store.load<DisplayConfig>(displayFile); });
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->kind(), FileError::Kind::notRegularFile);
    EXPECT_TRUE(QDir(root.filePath(QStringLiteral("_config"))).entryList({QStringLiteral("*corrupt*")}).isEmpty());

    store.save(DisplayConfig::defaultConfig(), displayFile);
    EXPECT_EQ(store.load<DisplayConfig>(displayFile), DisplayConfig::defaultConfig());
}

TEST_F(ConfigStoreTest, SavesAreRefusedWhileWritesAreFrozenAndTouchNothing)
{
    store.save(DisplayConfig::defaultConfig(), displayFile).waitForFinished();
    const QByteArray before = root.read(configRelative(displayFile));
    // Frozen only after the first save has finished, so that there is a file whose bytes can be
    // compared.
    DataWriteCoordinator::shared(root.path()).freeze();

    DisplayConfig changed;
    changed.tagFontSize = 20;
    // Both the save and the wait are inside, so the error is caught whether the call throws it or
    // the future hands it on.
    const auto error = StorageTestKit::caught<DataWriteCoordinator::WriteError>(
        [&] { store.save(changed, displayFile).waitForFinished(); });
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->kind(), DataWriteCoordinator::WriteError::Kind::maintenance);
    EXPECT_EQ(root.read(configRelative(displayFile)), before);
    // The refused record must not linger as a queued one either, or this load would return size
    // 20.
    EXPECT_EQ(store.load<DisplayConfig>(displayFile), DisplayConfig::defaultConfig());
}

TEST_F(ConfigStoreTest, ASaveFromInsideAWriteOfTheSameRootCompletesWithoutBlocking)
{
    // The wait sits inside the write: a save that needed its turn in the same queue would wait for
    // the very job it runs in, and neither would end.
    DataWriteCoordinator::shared(root.path()).write([&] { store.save(DisplayConfig(), displayFile).waitForFinished(); });
    EXPECT_EQ(store.load<DisplayConfig>(displayFile), DisplayConfig());
}

// A save never waits for the root's write queue, which a backup's snapshot or a trash
// being emptied may hold for seconds: it returns at once, and a load sees the queued record
// before it reaches the disk.
TEST_F(ConfigStoreTest, SavesNeitherWaitForTheRootsWriteQueueNorHideFromLoads)
{
    // The job that occupies the queue is started in the background, which leaves the test's own
    // thread free to save meanwhile.
    const auto holdRootQueue = [this](std::function<void()> job) {
        Background::run([this, job] { DataWriteCoordinator::shared(root.path()).write(job); });
    };
    {
        QueueHold rootQueue(holdRootQueue);
        DisplayConfig larger;
        larger.bodyFontSize = 18;
        store.save(larger, displayFile).waitForFinished();
        EXPECT_TRUE(rootQueue.release()) << "the save waited for the root's write queue";
        EXPECT_EQ(store.load<DisplayConfig>(displayFile), larger);
    }

    // The file written last: held back here by a job that keeps side writes out.
    const QByteArray before = root.read(configRelative(displayFile));
    // Unlike the first hold, this one does stop the saves from reaching the disk, so two records
    // can be queued and looked at. The scope above has ended the first hold by now.
    QueueHold sideWrites(
        [this](std::function<void()> job) {
            Background::run([this, job] { DataWriteCoordinator::shared(root.path()).holdingSideWrites(job); });
        });
    DisplayConfig first;
    first.tagFontSize = 11;
    DisplayConfig second;
    second.tagFontSize = 19;
    QFuture<void> firstSave = store.save(first, displayFile);
    QFuture<void> secondSave = store.save(second, displayFile);
    EXPECT_EQ(store.load<DisplayConfig>(displayFile), second) << "a load sees the newest queued record";
    EXPECT_EQ(root.read(configRelative(displayFile)), before) << "nothing has reached the disk yet";

    EXPECT_TRUE(sideWrites.release());
    // Only the second future is waited for; that the first is finished as well is then evidence of
    // the order.
    secondSave.waitForFinished();
    EXPECT_TRUE(firstSave.isFinished()) << "saves reach the disk in the order they were made";
    EXPECT_EQ(store.load<DisplayConfig>(displayFile), second);
    // A second store built on the same root must find the record too, so it is not just remembered
    // by the store that saved it.
    EXPECT_EQ(ConfigStore(DiskPaths(root.path())).load<DisplayConfig>(displayFile), second);
}

} // namespace
