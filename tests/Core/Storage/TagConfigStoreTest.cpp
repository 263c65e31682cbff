/*
 * Checks the tag settings store against a real folder: a test puts a _config/tags.yaml in a
 * temporary root or leaves it out, drives the store and compares its memory with the file. Setters
 * change the memory at once, while the file follows later through ConfigWriteQueue, so a test has
 * to drain that queue before it reads the file, which written() does. Changes and failed writes
 * are observed as signals, and a failed write is reported through the event loop.
 */
#include "Core/Storage/TagConfigStore.h"

#include "Core/Concurrency/Background.h"
#include "Core/Storage/ConfigWriteQueue.h"
#include "Core/Storage/DataWriteCoordinator.h"
#include "Core/Yaml/YamlReader.h"
#include "Core/Yaml/YamlWriter.h"
#include "support/QueueHold.h"
#include "support/TempRoot.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

const QString tagsFile = QStringLiteral("_config/tags.yaml");

TEST(TagConfig, WritesAllThreeKeysAndReadsThemBack)
{
    TagConfig config;
    config.colors.insert(QStringLiteral("工作/项目"), QStringLiteral("#FF8800"));
    config.sortMode = TagConfig::SortMode::activity;

    // The colour is quoted because a bare # after a space would start a YAML comment. The emojis
    // key is written as {} although the map is empty, since a file that lacks a key counts as
    // unreadable.
    const QString text = YamlWriter::write(config.toYaml());
    EXPECT_EQ(text, QStringLiteral("colors:\n  工作/项目: '#FF8800'\nemojis: {}\nsortMode: activity\n"));
    EXPECT_EQ(TagConfig::fromYaml(YamlReader::read(text)), config);

    // These words are the file format. latestDate is stored as "date", so the name of the
    // enumerator is not what a file holds.
    const QStringList stored = {QStringLiteral("date"), QStringLiteral("count"), QStringLiteral("name"),
                                QStringLiteral("activity")};
    QStringList inOrder;
    for (TagConfig::SortMode mode : TagConfig::allSortModes())
        inOrder.append(TagConfig::storedValue(mode));
    EXPECT_EQ(inOrder, stored);
}

class TagConfigStoreTest : public ::testing::Test {
protected:
    // A further call builds a second store on the same root, which shows what a later start would
    // read from the disk.
    std::unique_ptr<TagConfigStore> makeStore() const
    {
        return std::make_unique<TagConfigStore>(ConfigStore(DiskPaths(root.path())));
    }
    // What the file holds once the writes queued so far have run.
    QByteArray written() const
    {
        // Setters return before their write has run; without this wait the read could find the old
        // file, or none.
        ConfigWriteQueue::shared().drain();
        return root.read(tagsFile);
    }
    TagConfig fileContent() const { return TagConfig::fromYaml(YamlReader::read(QString::fromUtf8(written()))); }

    TempRoot root;
};

TEST_F(TagConfigStoreTest, WithoutAFileStartsWithDefaultsAndWritesNothingUntilASetter)
{
    auto store = makeStore();
    EXPECT_EQ(store->config(), TagConfig());
    EXPECT_EQ(store->sortMode(), TagConfig::SortMode::latestDate);
    // Reading the settings must not even create the folder.
    EXPECT_FALSE(root.exists(QStringLiteral("_config")));

    store->setEmoji(QStringLiteral("📚"), QStringLiteral("读书"));
    EXPECT_EQ(store->emoji(QStringLiteral("读书")), std::optional<QString>(QStringLiteral("📚")));
    EXPECT_EQ(fileContent(), store->config());
}

TEST_F(TagConfigStoreTest, EachSetterWritesTheWholeSettings)
{
    // One colour, one emoji and a sort mode other than the default: a setter that wrote just its
    // own part would lose one of them.
    root.write(tagsFile, QStringLiteral("colors:\n  旅行: '#00AA00'\nemojis:\n  读书: 📚\nsortMode: count\n"));
    auto store = makeStore();
    QSignalSpy changed(store.get(), &TagConfigStore::configChanged);

    store->setColor(QStringLiteral("#FF8800"), QStringLiteral("工作/项目"));
    TagConfig expected;
    expected.colors = {{QStringLiteral("旅行"), QStringLiteral("#00AA00")},
                       {QStringLiteral("工作/项目"), QStringLiteral("#FF8800")}};
    expected.emojis = {{QStringLiteral("读书"), QStringLiteral("📚")}};
    expected.sortMode = TagConfig::SortMode::count;
    EXPECT_EQ(fileContent(), expected);
    EXPECT_EQ(changed.count(), 1);

    // Both removals are queued before the file is read, so the file must show them together.
    store->removeColor(QStringLiteral("旅行"));
    store->removeEmoji(QStringLiteral("读书"));
    expected.colors.remove(QStringLiteral("旅行"));
    expected.emojis.clear();
    EXPECT_EQ(fileContent(), expected);
    EXPECT_EQ(store->color(QStringLiteral("旅行")), std::nullopt);
}

TEST_F(TagConfigStoreTest, UnreadableFilesGiveTheDefaults)
{
    // One fault per content: no sortMode, the enumerator's name in place of the stored "date", a
    // list where a map belongs, a list as a colour, and a byte that is not valid UTF-8. A fault in
    // one key drops the others too: the good colour in the first content must not show up in the
    // config.
    const QList<QByteArray> contents = {
        QByteArrayLiteral("colors:\n  旅行: '#00AA00'\nemojis: {}\n"),
        QByteArrayLiteral("colors: {}\nemojis: {}\nsortMode: latestDate\n"),
        QByteArrayLiteral("colors: ['#00AA00']\nemojis: {}\nsortMode: date\n"),
        QByteArrayLiteral("colors: {a: [1]}\nemojis: {}\nsortMode: date\n"),
        QByteArray("colors: {\xff: x}\nemojis: {}\nsortMode: date\n"),
    };
    for (const QByteArray &content : contents) {
        root.write(tagsFile, content);
        EXPECT_EQ(makeStore()->config(), TagConfig()) << content.toStdString();
    }
}

TEST_F(TagConfigStoreTest, TheNextSetterOverwritesAnUnreadableFile)
{
    root.write(tagsFile, QStringLiteral("colors:\n  旅行: '#00AA00'\nemojis: {}\n"));
    auto store = makeStore();
    store->setColor(QStringLiteral("#112233"), QStringLiteral("工作"));

    // The sort mode stays at its default and 旅行 is missing, because the setter starts from the
    // defaults and merges nothing from the unreadable file.
    TagConfig expected;
    expected.colors = {{QStringLiteral("工作"), QStringLiteral("#112233")}};
    EXPECT_EQ(fileContent(), expected) << "the earlier colour survives only in the corrupt copy";
    EXPECT_EQ(root.files().filter(QStringLiteral("tags.yaml.corrupt-")).size(), 1);
}

TEST_F(TagConfigStoreTest, RemovingAnAbsentColourStillRewritesTheFile)
{
    // The file starts in flow style and the writer produces block style, so the bytes reveal a
    // rewrite even though the settings stay equal.
    root.write(tagsFile, QStringLiteral("{colors: {}, emojis: {}, sortMode: name}"));
    auto store = makeStore();
    store->removeColor(QStringLiteral("没有颜色"));
    EXPECT_EQ(QString::fromUtf8(written()), QStringLiteral("colors: {}\nemojis: {}\nsortMode: name\n"));
}

TEST_F(TagConfigStoreTest, AssigningTheConfigIsAnnouncedButNotWritten)
{
    root.write(tagsFile, QStringLiteral("colors: {}\nemojis: {}\nsortMode: date\n"));
    const QByteArray before = root.read(tagsFile);
    auto store = makeStore();
    QSignalSpy changed(store.get(), &TagConfigStore::configChanged);

    TagConfig byName = store->config();
    byName.sortMode = TagConfig::SortMode::name;
    store->setConfig(byName);

    EXPECT_EQ(store->sortMode(), TagConfig::SortMode::name);
    EXPECT_EQ(changed.count(), 1);
    // written() drains the queue first, so a write queued by setConfig would have landed by now
    // and changed the bytes.
    EXPECT_EQ(written(), before);
}

TEST_F(TagConfigStoreTest, WhileWritesAreFrozenSettersChangeOnlyTheMemory)
{
    auto store = makeStore();
    store->setColor(QStringLiteral("#000000"), QStringLiteral("旧"));
    // The first colour has to reach the disk before the freeze, or its own write could be held
    // back and there would be nothing to compare with.
    const QByteArray before = written();
    DataWriteCoordinator::shared(root.path()).freeze();
    QSignalSpy failed(store.get(), &TagConfigStore::saveFailed);

    store->setColor(QStringLiteral("#FFFFFF"), QStringLiteral("新"));
    EXPECT_EQ(store->color(QStringLiteral("新")), std::optional<QString>(QStringLiteral("#FFFFFF")));
    EXPECT_EQ(written(), before);
    // A failure would reach the store through the event loop; without this step the count could be
    // 0 merely because the signal was still waiting.
    QCoreApplication::processEvents();
    EXPECT_EQ(failed.count(), 0) << "the restore that froze the root is no failure to report";
}

// Setting a colour during a backup or while the trash is emptied must not stall the window:
// the setter returns with the root's write queue held, and the file follows.
TEST_F(TagConfigStoreTest, SettersReturnWithoutWaitingForTheRootsWriteQueue)
{
    auto store = makeStore();
    store->setColor(QStringLiteral("#112233"), QStringLiteral("旧名"));
    {
        // The job occupies the root's write queue until release(). It is submitted from a
        // background thread so that the test thread stays free to call the setters.
        QueueHold rootQueue([this](std::function<void()> job) {
            Background::run([this, job] { DataWriteCoordinator::shared(root.path()).write(job); });
        });
        store->setEmoji(QStringLiteral("📚"), QStringLiteral("读书"));
        store->moveColor(QStringLiteral("旧名"), QStringLiteral("新名"));
        // The hold must end before fileContent() drains the config queue, because the queued
        // settings write needs the root's queue.
        EXPECT_TRUE(rootQueue.release()) << "a setter waited for the root's write queue";
    }
    TagConfig expected;
    expected.colors = {{QStringLiteral("新名"), QStringLiteral("#112233")}};
    expected.emojis = {{QStringLiteral("读书"), QStringLiteral("📚")}};
    EXPECT_EQ(store->config(), expected);
    EXPECT_EQ(fileContent(), expected);
    EXPECT_EQ(makeStore()->config(), expected) << "a store built later reads the file written";

    store->moveColor(QStringLiteral("没有颜色"), QStringLiteral("别处"));
    EXPECT_EQ(store->config(), expected) << "no colour to move: nothing changes";
}

TEST_F(TagConfigStoreTest, AFailedWriteKeepsTheChangeAndSaysWhy)
{
    // With a plain file named _config, no folder can be made there, so writing tags.yaml must
    // fail.
    root.write(QStringLiteral("_config"), QByteArrayLiteral("a file where the folder belongs"));
    auto store = makeStore();
    QSignalSpy failed(store.get(), &TagConfigStore::saveFailed);

    store->setColor(QStringLiteral("#445566"), QStringLiteral("工作"));
    EXPECT_EQ(store->color(QStringLiteral("工作")), std::optional<QString>(QStringLiteral("#445566")));
    // QSignalSpy::wait counts emissions made while it runs, so the failure has to arrive through
    // the event loop and not from within setColor. The 10000 ms are an upper limit; the wait ends
    // with the signal.
    ASSERT_TRUE(failed.wait(10000));
    EXPECT_TRUE(failed.first().first().toString().startsWith(QStringLiteral("保存标签设置失败：")))
        << failed.first().first().toString().toStdString();
}

TEST_F(TagConfigStoreTest, CanonicallyEqualSpellingsOfATagShareOneEntry)
{
    auto store = makeStore();
    // "e" followed by U+0301 and the single U+00E9 look alike but compare unequal as QStrings, so
    // a plain map lookup would keep two entries.
    const QString decomposed = QStringLiteral("cafe\u0301");
    const QString composed = QStringLiteral("caf\u00e9");
    store->setColor(QStringLiteral("#123456"), decomposed);
    store->setEmoji(QStringLiteral("☕"), composed);
    EXPECT_EQ(store->color(composed), std::optional<QString>(QStringLiteral("#123456")));
    EXPECT_EQ(store->emoji(decomposed), std::optional<QString>(QStringLiteral("☕")));
    store->removeColor(composed);
    EXPECT_TRUE(store->config().colors.isEmpty());
}

} // namespace
