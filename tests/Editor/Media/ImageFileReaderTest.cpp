#include "Editor/Media/ImageFileReader.h"
#include "Editor/Media/ZoomableImageModel.h"
#include "support/HeicTestFile.h"
#include "support/TempRoot.h"

#include <QFile>
#include <QImage>
#include <QTest>
#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

TEST(ImageFileReader, DecodesAHeicPhotoAtTheAskedBound)
{
    TempRoot root;
    const QString path = root.filePath(QStringLiteral("IMG_0001.HEIC"));
    ASSERT_TRUE(writeTestHeic(path, QSize(400, 200), QColor(200, 30, 40)));

    const QImage thumbnail = ImageFileReader::read(path, 150);
    ASSERT_FALSE(thumbnail.isNull());
    EXPECT_EQ(thumbnail.size(), QSize(150, 75));
    const QColor centre = thumbnail.pixelColor(75, 37);
    EXPECT_NEAR(centre.red(), 200, 12);
    EXPECT_NEAR(centre.green(), 30, 12);
    EXPECT_NEAR(centre.blue(), 40, 12);
    EXPECT_EQ(ImageFileReader::read(path).size(), QSize(400, 200));
}

TEST(ImageFileReader, ReadsOtherFormatsBoundedAndGivesNothingForOtherFiles)
{
    TempRoot root;
    QImage tall(120, 480, QImage::Format_RGB32);
    tall.fill(Qt::blue);
    ASSERT_TRUE(tall.save(root.filePath(QStringLiteral("TALL.PNG")), "PNG"));
    root.write(QStringLiteral("broken.heic"), QByteArray("not a picture"));
    root.write(QStringLiteral("notes.txt"), QByteArray("plain text"));

    EXPECT_EQ(ImageFileReader::read(root.filePath(QStringLiteral("TALL.PNG")), 150).size(), QSize(37, 150));
    EXPECT_EQ(ImageFileReader::read(root.filePath(QStringLiteral("TALL.PNG")), 1000).size(), QSize(120, 480));
    EXPECT_TRUE(ImageFileReader::read(root.filePath(QStringLiteral("broken.heic")), 150).isNull());
    EXPECT_TRUE(ImageFileReader::read(root.filePath(QStringLiteral("notes.txt"))).isNull());
    EXPECT_TRUE(ImageFileReader::read(root.filePath(QStringLiteral("missing.png"))).isNull());
}

// A pipe named like a photo would block the decoding thread until some writer came; it
// decodes to nothing at once, whichever reader its name picks.
TEST(ImageFileReader, APipeNamedLikeAPhotoGivesNothingAndNeverBlocks)
{
    TempRoot root;
    for (const QString &name : {QStringLiteral("photo.png"), QStringLiteral("IMG_0002.HEIC")}) {
        const QString path = root.filePath(name);
        ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        EXPECT_TRUE(ImageFileReader::read(path, 150).isNull()) << name.toStdString();
        EXPECT_TRUE(ImageFileReader::readCovering(path, QSize(80, 80)).isNull()) << name.toStdString();
    }
}

} // namespace

// A phone photo of 8064 x 6048 pixels is more than Qt decodes in one piece (128 MB): the
// viewer shows it decoded at its own size and a copy takes it at the bounded copy size.
TEST(ImageFileReader, APhotoBeyondTheWholeDecodeLimitShowsAndCopiesAtABoundedSize)
{
    TempRoot root;
    const QString path = root.filePath(QStringLiteral("IMG_8064.JPG"));
    {
        QImage photo(8064, 6048, QImage::Format_RGB32);
        photo.fill(QColor(30, 120, 60));
        ASSERT_TRUE(photo.save(path, "JPEG", 20));
    }
    ZoomableImageModel viewer({path}, 0);
    QList<QImage> copied;
    viewer.setCopier([&copied](const QImage &image) { copied.append(image); });
    viewer.setContainerSize(QSizeF(1000, 700));
    viewer.loadCurrent();
    QTRY_VERIFY_WITH_TIMEOUT(viewer.didFinishLoading(), 30000);
    EXPECT_EQ(viewer.currentImageSize(), QSizeF(1000, 750));

    viewer.copyCurrentImage();
    QTRY_COMPARE_WITH_TIMEOUT(copied.size(), 1, 30000);
    EXPECT_EQ(copied.first().size(), QSize(ImageFileReader::copySide, 3072));
}
