#include "Editor/Media/ImageFileReader.h"
#include "Core/Storage/ReadLimits.h"
#include "Editor/Media/ImageCache.h"
#include "Editor/Media/ZoomableImageModel.h"
#include "support/HeicTestFile.h"
#include "support/LogCapture.h"
#include "support/SharedMediaRoot.h"
#include "support/TempRoot.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTest>
#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// Pictures Qt cannot write, made with ImageMagick: a flat tomato in CMYK
// (`convert -size 16x12 xc:tomato -colorspace CMYK -quality 95 -strip cmyk.jpg`) and a flat
// half-transparent grey with its own alpha channel (`convert -size 16x12 xc:"graya(40%,0.5)"
// -define png:color-type=4 -define png:bit-depth=8 -strip ga.png`).
const char cmykJpeg[] =
    "/9j/7gAOQWRvYmUAZAAAAAAC/9sAQwACAQEBAQECAQEBAgICAgIEAwICAgIFBAQDBAYFBgYGBQYGBgcJCAYHCQcGBggLCAkKCgoKCgYICwwLCgwJ"
    "CgoK/9sAQwECAgICAgIFAwMFCgcGBwoKCgoKCgoKCgoKCgoKCgoKCgoKCgoKCgoKCgoKCgoKCgoKCgoKCgoKCgoKCgoKCgoK/8AAFAgADAAQBAER"
    "AAIRAQMRAQQRAP/EABYAAQEBAAAAAAAAAAAAAAAAAAAGCf/EABQQAQAAAAAAAAAAAAAAAAAAAAD/xAAWAQEBAQAAAAAAAAAAAAAAAAAACAn/xAAU"
    "EQEAAAAAAAAAAAAAAAAAAAAA/9oADgQBAAIRAxEEAAA/AINUDL9v4AAAA//Z";
const char greyAlphaPng[] =
    "iVBORw0KGgoAAAANSUhEUgAAABAAAAAMCAQAAADB7vUKAAAAFUlEQVQY02NMa2DAC5gYGEYV0EcBAHaNAP6EQFV8AAAAAElFTkSuQmCC";

const QColor tomato(255, 99, 71);
const QColor ink(20, 60, 220);

// `a` and `b` in columns one pixel wide: scaled down, every pixel is a mix of the two, which
// neither a 1-bit nor a palette image of the two colours holds.
QImage stripes(QColor a, QColor b)
{
    QImage image(40, 30, QImage::Format_ARGB32);
    for (int x = 0; x < image.width(); ++x) {
        for (int y = 0; y < image.height(); ++y)
            image.setPixelColor(x, y, x % 2 ? b : a);
    }
    return image;
}

QColor mix(QColor a, QColor b)
{
    return QColor((a.red() + b.red()) / 2, (a.green() + b.green()) / 2, (a.blue() + b.blue()) / 2,
                  (a.alpha() + b.alpha()) / 2);
}

QColor centreOf(const QImage &image)
{
    return image.pixelColor(image.width() / 2, image.height() / 2);
}

void expectNear(QColor actual, QColor expected, int tolerance, const std::string &what)
{
    EXPECT_NEAR(actual.red(), expected.red(), tolerance) << what;
    EXPECT_NEAR(actual.green(), expected.green(), tolerance) << what;
    EXPECT_NEAR(actual.blue(), expected.blue(), tolerance) << what;
    EXPECT_NEAR(actual.alpha(), expected.alpha(), tolerance) << what;
}

// Every way a picture stores its pixels shows its own colours in a thumbnail, a tile and a
// thumbnail made from the whole picture: a 1-bit or palette picture scaled within its own
// colours would turn into noise.
TEST(ImageFileReader, EveryPixelFormatKeepsItsColoursWhenScaledDown)
{
    TempRoot root;
    const QColor greyA(40, 40, 40), greyB(220, 220, 220);
    const QImage picture = stripes(tomato, ink);
    const QImage greyPicture = stripes(greyA, greyB);
    const QList<QRgb> twoColours{tomato.rgb(), ink.rgb()};
    const struct {
        const char *name;
        QImage image; // saved in the format its name says; null: `base64` is the file
        const char *base64;
        QColor expected;
        int tolerance;
    } cases[] = {
        {"mono.png", picture.convertToFormat(QImage::Format_Mono, twoColours), nullptr, mix(tomato, ink), 30},
        {"palette.png", picture.convertToFormat(QImage::Format_Indexed8, twoColours), nullptr, mix(tomato, ink), 30},
        {"palette.bmp", picture.convertToFormat(QImage::Format_Indexed8, twoColours), nullptr, mix(tomato, ink), 30},
        {"grey.png", greyPicture.convertToFormat(QImage::Format_Grayscale8), nullptr, mix(greyA, greyB), 30},
        {"grey16.png", greyPicture.convertToFormat(QImage::Format_Grayscale16), nullptr, mix(greyA, greyB), 30},
        {"rgba16.png", picture.convertToFormat(QImage::Format_RGBA64), nullptr, mix(tomato, ink), 30},
        {"greyalpha.png", {}, greyAlphaPng, QColor(102, 102, 102, 128), 6},
        {"cmyk.jpg", {}, cmykJpeg, tomato, 8},
    };
    for (const auto &c : cases) {
        const std::string name = c.name;
        const QString path = root.filePath(QString::fromLatin1(c.name));
        if (c.base64)
            root.write(QString::fromLatin1(c.name), QByteArray::fromBase64(c.base64));
        else
            ASSERT_TRUE(c.image.save(path)) << name;
        const QImage thumbnail = ImageFileReader::read(path, 8);
        ASSERT_FALSE(thumbnail.isNull()) << name;
        EXPECT_LE(std::max(thumbnail.width(), thumbnail.height()), 8) << name;
        expectNear(centreOf(thumbnail), c.expected, c.tolerance, name + " thumbnail");
        const QImage tile = ImageFileReader::readCovering(path, QSize(6, 6));
        ASSERT_FALSE(tile.isNull()) << name;
        EXPECT_LT(tile.width(), 16) << name;
        expectNear(centreOf(tile), c.expected, c.tolerance, name + " tile");
        // The whole picture as Qt hands it over (a 1-bit one stays 1-bit), made a thumbnail.
        const QImage whole = ImageCache::makeThumbnail(QImage(path), 8);
        expectNear(centreOf(whole), c.expected, c.tolerance, name + " thumbnail of the whole");
    }
}

// Pasted and downloaded pictures often carry another format's name: the content decides, the
// name is only a hint.
TEST(ImageFileReader, APictureIsReadByItsContentWhateverItsNameSays)
{
    TempRoot root;
    const QColor colour(30, 120, 200);
    QImage flat(40, 30, QImage::Format_RGB32);
    flat.fill(colour);
    const struct {
        const char *name;
        const char *format; // null: HEIC
    } cases[] = {
        {"jpeg.png", "JPEG"}, {"png.jpg", "PNG"}, {"bmp.png", "BMP"}, {"heic.jpg", nullptr}, {"jpeg.heic", "JPEG"},
    };
    for (const auto &c : cases) {
        const std::string name = c.name;
        const QString path = root.filePath(QString::fromLatin1(c.name));
        ASSERT_TRUE(c.format ? flat.save(path, c.format) : writeTestHeic(path, flat.size(), colour)) << name;
        const QImage thumbnail = ImageFileReader::read(path, 8);
        EXPECT_EQ(thumbnail.size(), QSize(8, 6)) << name;
        expectNear(centreOf(thumbnail), colour, 12, name);
        EXPECT_FALSE(ImageFileReader::readCovering(path, QSize(6, 6)).isNull()) << name;
    }
}

// A picture file may not hold more than a media file may: past that it is not read at all,
// whatever a decoder would take of it.
TEST(ImageFileReader, AFileLargerThanAMediaFileMayBeIsNotRead)
{
    TempRoot root;
    const QString path = root.filePath(QStringLiteral("huge.png"));
    ASSERT_TRUE(stripes(tomato, ink).save(path, "PNG"));
    EXPECT_FALSE(ImageFileReader::read(path, 8).isNull());
    ASSERT_TRUE(QFile::resize(path, ReadLimits::media + 1)); // a hole after the picture's end
    EXPECT_TRUE(ImageFileReader::read(path, 8).isNull());
    EXPECT_TRUE(ImageFileReader::readCovering(path, QSize(6, 6)).isNull());
}

// Files of the data root are opened through the root's gate, which reports what it refuses.
TEST(ImageFileReader, AFileOfTheDataRootIsOpenedThroughTheRootsGate)
{
    TempRoot root;
    const SharedMediaRoot shared(root.path());
    const QString path = root.filePath(QStringLiteral("2024-03-05/photo.png"));
    ASSERT_TRUE(QDir().mkpath(root.filePath(QStringLiteral("2024-03-05"))));
    ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    const LogCapture log;
    EXPECT_TRUE(ImageFileReader::read(path, 150).isNull());
    EXPECT_EQ(log.lines(QtCriticalMsg).size(), 1) << log.lines().join(u'\n').toStdString();
}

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
    ASSERT_TRUE(QTest::qWaitFor([&] { return viewer.didFinishLoading(); }, 30000));
    EXPECT_EQ(viewer.currentImageSize(), QSizeF(1000, 750));

    viewer.copyCurrentImage();
    ASSERT_TRUE(QTest::qWaitFor([&] { return copied.size() == 1; }, 30000));
    EXPECT_EQ(copied.first().size(), QSize(ImageFileReader::copySide, 3072));
}
