#include "Voice/AudioContainer.h"

#include "support/TempRoot.h"

#include <QFile>
#include <gtest/gtest.h>

#include <sys/stat.h>

// A pipe named like a recording would block the look at its first bytes until some writer
// came; it names no container at once, and a real file still does.
TEST(AudioContainer, APipeNamesNoContainerAndNeverBlocks)
{
    TempRoot root;
    root.write(QStringLiteral("voice.ogg"), QByteArray("OggS and the rest"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(root.filePath(QStringLiteral("pipe.ogg"))).constData(), 0600), 0);
    EXPECT_EQ(AudioContainer::demuxerOfFile(root.filePath(QStringLiteral("voice.ogg"))), QStringLiteral("ogg"));
    EXPECT_EQ(AudioContainer::demuxerOfFile(root.filePath(QStringLiteral("pipe.ogg"))), std::nullopt);
}
