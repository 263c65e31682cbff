/*
 * Runs an inotify stream on a real temporary folder and checks which folders it watches, which
 * paths it reports, and how it answers an overflow or a missing root. The fixture opens the stream
 * before each of its tests and gathers the delivered batches in a list. Results arrive through the
 * event loop, so the tests wait on a condition with a time limit.
 */
#include "Core/Storage/InotifyEventStream.h"

#include "Core/Storage/DataDirWatcher.h"
#include "support/TempRoot.h"

#include <QDir>
#include <QFile>
#include <QTest>
#include <gtest/gtest.h>
#include <sys/inotify.h>

using namespace std::chrono_literals;

namespace {

class InotifyEventStreamTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        rootPath = DataDirWatcher::canonical(base.filePath(QStringLiteral("root")));
        QDir().mkpath(rootPath);
        stream = std::make_unique<InotifyEventStream>(rootPath, 50ms, [this](const InotifyEventStream::Batch &batch) {
            batches.append(batch);
        });
        ASSERT_TRUE(stream->open());
    }

    QStringList relativeFolders() const
    {
        // The root itself comes out as ".", and a folder two levels down as "a/b".
        QStringList folders;
        for (const QString &folder : stream->watchedFolders())
            folders.append(QDir(rootPath).relativeFilePath(folder));
        return folders;
    }

    bool waitForFolders(const QStringList &expected)
    {
        return QTest::qWaitFor([&] { return relativeFolders() == expected; }, 5000);
    }

    TempRoot base;
    QString rootPath;
    std::unique_ptr<InotifyEventStream> stream;
    QList<InotifyEventStream::Batch> batches;
};

TEST_F(InotifyEventStreamTest, AQueueOverflowIsDeliveredAsAnOverflowedBatch)
{
    // An overflow is hard to provoke, so its raw record is fed in directly. It belongs to no
    // watch, hence wd -1, and has no name, so the bare struct is the whole record.
    inotify_event overflow{};
    overflow.wd = -1;
    overflow.mask = IN_Q_OVERFLOW;
    stream->consume(QByteArrayView(reinterpret_cast<const char *>(&overflow), sizeof overflow));

    ASSERT_TRUE(QTest::qWaitFor([&] { return !batches.isEmpty(); }, 2000));
    EXPECT_TRUE(batches.first().overflowed);
}

TEST_F(InotifyEventStreamTest, FollowsFoldersCreatedRenamedAndMovedOut)
{
    // Three levels appear at once: "b" and "c" may exist before "a" is watched, and must still be
    // found.
    QDir().mkpath(rootPath + QStringLiteral("/a/b/c"));
    ASSERT_TRUE(waitForFolders({QStringLiteral("."), QStringLiteral("a"), QStringLiteral("a/b"), QStringLiteral("a/b/c")}));

    ASSERT_TRUE(QFile::rename(rootPath + QStringLiteral("/a"), rootPath + QStringLiteral("/z")));
    ASSERT_TRUE(waitForFolders({QStringLiteral("."), QStringLiteral("z"), QStringLiteral("z/b"), QStringLiteral("z/b/c")}));

    // A file in the renamed folder is reported under its new path.
    batches.clear();
    QFile file(rootPath + QStringLiteral("/z/b/c/950.md"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !batches.isEmpty(); }, 2000));
    EXPECT_TRUE(batches.first().paths.contains(rootPath + QStringLiteral("/z/b/c/950.md")));

    // An inotify watch stays with the folder wherever it moves, so the watches of a tree that left
    // the root have to be dropped.
    ASSERT_TRUE(QFile::rename(rootPath + QStringLiteral("/z"), base.filePath(QStringLiteral("moved-out"))));
    EXPECT_TRUE(waitForFolders({QStringLiteral(".")}));
}

TEST(InotifyEventStream, CannotOpenOnAMissingFolder)
{
    TempRoot base;
    InotifyEventStream stream(base.filePath(QStringLiteral("missing")), 50ms, [](const InotifyEventStream::Batch &) {});
    EXPECT_FALSE(stream.open());
    EXPECT_FALSE(stream.isOpen());
}

} // namespace
