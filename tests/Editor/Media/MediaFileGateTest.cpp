#include "Editor/Media/MediaFileGate.h"
#include "Core/Storage/FileError.h"
#include "Core/Storage/ReadLimits.h"
#include "support/LogCapture.h"
#include "support/TempRoot.h"

#include <QFile>
#include <gtest/gtest.h>

#include <cerrno>
#include <sys/stat.h>

namespace {

void makePipe(const QString &path)
{
    ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
}

// Below the root and elsewhere alike: a regular file within the media limit opens, anything
// else is refused at once with its reason; a size is told for any regular file.
TEST(MediaFileGate, OpensOnlyRegularFilesWithinTheMediaLimit)
{
    TempRoot root, elsewhere;
    const MediaFileGate gate(root.path());
    for (const TempRoot *place : {&root, &elsewhere}) {
        place->write(QStringLiteral("2024-03-05/voice.m4a"), QByteArray("sound"));
        place->write(QStringLiteral("2024-03-05/folder.jpg/inside"), QByteArray("x"));
        makePipe(place->filePath(QStringLiteral("2024-03-05/pipe.jpg")));
        place->write(QStringLiteral("2024-03-05/huge.m4a"), QByteArray("sound"));
        ASSERT_TRUE(QFile::resize(place->filePath(QStringLiteral("2024-03-05/huge.m4a")), ReadLimits::media + 1));

        const std::unique_ptr<QFile> device = gate.openDevice(place->filePath(QStringLiteral("2024-03-05/voice.m4a")));
        EXPECT_EQ(device->readAll(), QByteArray("sound"));
        EXPECT_EQ(gate.size(place->filePath(QStringLiteral("2024-03-05/huge.m4a"))), ReadLimits::media + 1);

        const struct {
            const char *name;
            FileError::Kind kind;
            int systemCode;
        } refused[] = {
            {"missing.m4a", FileError::Kind::noSuchFile, ENOENT},
            {"folder.jpg", FileError::Kind::readFailed, EISDIR},
            {"pipe.jpg", FileError::Kind::notRegularFile, EINVAL},
            {"huge.m4a", FileError::Kind::tooLarge, EFBIG},
        };
        for (const auto &c : refused) {
            const QString path = place->filePath(QStringLiteral("2024-03-05/") + QString::fromLatin1(c.name));
            try {
                gate.open(path);
                ADD_FAILURE() << c.name << " opened";
            } catch (const FileError &error) {
                EXPECT_EQ(error.kind(), c.kind) << c.name;
                EXPECT_EQ(error.systemCode(), c.systemCode) << c.name;
            }
        }
        EXPECT_FALSE(gate.size(place->filePath(QStringLiteral("2024-03-05/missing.m4a"))));
        EXPECT_FALSE(gate.size(place->filePath(QStringLiteral("2024-03-05/pipe.jpg"))));
    }
}

// The root's own gate opens the files below it, and reports the pipe it refuses; a file the
// user keeps elsewhere is none of the root's business.
TEST(MediaFileGate, FilesBelowTheRootGoThroughTheRootsGate)
{
    TempRoot root, elsewhere;
    const MediaFileGate gate(root.path());
    makePipe(root.filePath(QStringLiteral("pipe.jpg")));
    makePipe(elsewhere.filePath(QStringLiteral("pipe.jpg")));
    const LogCapture log;
    EXPECT_THROW(gate.open(elsewhere.filePath(QStringLiteral("pipe.jpg"))), FileError);
    EXPECT_TRUE(log.lines(QtCriticalMsg).isEmpty());
    EXPECT_THROW(gate.open(root.filePath(QStringLiteral("pipe.jpg"))), FileError);
    EXPECT_EQ(log.lines(QtCriticalMsg).size(), 1);
}

} // namespace
