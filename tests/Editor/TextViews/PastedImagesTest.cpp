#include "Core/Concurrency/Background.h"
#include "Editor/TextViews/FocusTextView.h"
#include "Editor/TextViews/PastedImageReader.h"
#include "Editor/TextViews/QuickInputTextView.h"

#include "support/EmptyOffers.h"
#include "support/SpecialFiles.h"
#include "support/TempRoot.h"

#include <QBuffer>
#include <QClipboard>
#include <QCoreApplication>
#include <QDropEvent>
#include <QFile>
#include <QGuiApplication>
#include <QImageReader>
#include <QMimeData>
#include <QSignalSpy>
#include <QTest>
#include <QUrl>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <sys/stat.h>

namespace {

QByteArray encoded(const char *format, QColor color = Qt::red)
{
    QImage image(3, 2, QImage::Format_RGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

QImage decoded(const QByteArray &png)
{
    return QImage::fromData(png, "PNG");
}

std::unique_ptr<LiveMarkdownTextView> quickInput()
{
    return std::make_unique<QuickInputTextView>();
}

std::unique_ptr<LiveMarkdownTextView> focusEditor()
{
    return std::make_unique<FocusTextView>();
}

// Every editor's text view pastes the same way.
const std::function<std::unique_ptr<LiveMarkdownTextView>()> viewMakers[] = {quickInput, focusEditor};

class PastedImagesTest : public ::testing::Test {
protected:
    // Puts `mime` on the system clipboard and pastes it into a fresh view holding "ab|cd"
    // with "bc" selected.
    struct Pasted {
        QString text;
        QList<PastedImageAttachment> images;
    };
    QList<Pasted> paste(QMimeData *mime)
    {
        QGuiApplication::clipboard()->setMimeData(mime);
        QList<Pasted> results;
        for (const auto &make : viewMakers) {
            const auto view = make();
            view->setHostText(QStringLiteral("abcd"));
            view->setSelectedRange({1, 2});
            QSignalSpy pasted(view.get(), &LiveMarkdownTextView::imagesPasted);
            view->paste();
            // Picture data is encoded on the worker pool and handed back through the event loop.
            Background::waitForDone();
            QCoreApplication::sendPostedEvents();
            Pasted result{view->markdownText(), {}};
            if (!pasted.isEmpty())
                result.images = pasted.last().at(0).value<QList<PastedImageAttachment>>();
            results.append(result);
        }
        return results;
    }

    TempRoot root;
};

} // namespace

TEST_F(PastedImagesTest, ImagesGoToTheHostInReaderOrder)
{
    const QByteArray png = encoded("PNG");
    root.write("a.png", encoded("PNG", Qt::blue));
    root.write("notes.txt", QByteArray("plain"));
    root.write("b.jpg", encoded("JPG"));
    root.write("noext", encoded("PNG")); // no type from its name, but it decodes
    const QList<QUrl> files{QUrl::fromLocalFile(root.filePath("a.png")), QUrl::fromLocalFile(root.filePath("notes.txt")),
                            QUrl::fromLocalFile(root.filePath("b.jpg")), QUrl::fromLocalFile(root.filePath("noext"))};

    struct Case {
        const char *name;
        std::function<void(QMimeData &)> fill;
        QList<PastedImageAttachment> expected; // bytes compared decoded when converted
        bool converted = false;
    };
    const Case cases[] = {
        {"png bytes, unchanged, text beside them ignored",
         [&](QMimeData &mime) {
             mime.setData("image/png", png);
             mime.setText("words");
             mime.setHtml("<b>words</b>");
         },
         {PastedImageAttachment::png(png)}},
        {"an empty png entry falls through to any image",
         [&](QMimeData &mime) {
             mime.setData("image/png", QByteArray());
             mime.setData("image/bmp", encoded("BMP"));
         },
         {PastedImageAttachment::png(png)}, true},
        {"an image object", [&](QMimeData &mime) { mime.setImageData(decoded(png)); },
         {PastedImageAttachment::png(png)}, true},
        {"image files in order, others skipped", [&](QMimeData &mime) { mime.setUrls(files); },
         {PastedImageAttachment::file(root.filePath("a.png")), PastedImageAttachment::file(root.filePath("b.jpg")),
          PastedImageAttachment::file(root.filePath("noext"))}},
    };
    for (const Case &c : cases) {
        auto *mime = new QMimeData;
        c.fill(*mime);
        for (const auto &[text, images] : paste(mime)) {
            EXPECT_EQ(text, QStringLiteral("abcd")) << c.name;
            ASSERT_EQ(images.size(), c.expected.size()) << c.name;
            for (qsizetype i = 0; i < images.size(); ++i) {
                EXPECT_EQ(images[i].isFile(), c.expected[i].isFile()) << c.name;
                EXPECT_EQ(images[i].filePath, c.expected[i].filePath) << c.name;
                EXPECT_EQ(images[i].fileExtension, c.expected[i].fileExtension) << c.name;
                if (c.converted) {
                    EXPECT_EQ(decoded(images[i].data), decoded(c.expected[i].data)) << c.name;
                } else {
                    EXPECT_EQ(images[i].data, c.expected[i].data) << c.name;
                }
            }
        }
    }
}

// A named file whose name tells nothing is looked at on the worker pool, never on the main
// thread (a named pipe would hold the window for good): a picture goes to the host; another
// file, and a folder, pipe, socket or device whatever its name, is no picture, so the text
// beside it is pasted as if no file were named, and a picture named beside them still goes.
TEST_F(PastedImagesTest, OnlyARegularFileCanBeAPictureAndItIsLookedAtAwayFromTheMainThread)
{
    const SpecialFiles special(root.path());
    root.write("photo", encoded("PNG"));
    root.write("notes", QByteArray("plain words"));
    const QString pipeNamedAsPicture = root.filePath("still.png");
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipeNamedAsPicture).constData(), 0600), 0);
    struct Case {
        QString label;
        QStringList paths;
        QStringList toHost;
    };
    const QString photo = root.filePath("photo");
    QList<Case> cases{{"picture without extension", {photo}, {photo}},
                      {"text without extension", {root.filePath("notes")}, {}},
                      {"named pipe named as a picture", {pipeNamedAsPicture}, {}}};
    QStringList everySpecial{pipeNamedAsPicture};
    for (const SpecialFiles::Entry &entry : special.entries()) {
        cases.append({QString::fromUtf8(entry.label), {entry.path}, {}});
        everySpecial.append(entry.path);
    }
    cases.append({"every one of them beside a picture", everySpecial + QStringList{photo}, {photo}});
    for (const Case &c : cases) {
        for (const bool withText : {true, false}) {
            SCOPED_TRACE(c.label.toStdString() + (withText ? ", with text" : ", alone"));
            auto *mime = new QMimeData;
            QList<QUrl> urls;
            for (const QString &path : c.paths)
                urls.append(QUrl::fromLocalFile(path));
            mime->setUrls(urls);
            if (withText)
                mime->setText("typed");
            // Pictures replace the paste; without them the clipboard's text goes in as the
            // ordinary paste has it (without text of its own, the addresses).
            const QString plain = mime->text();
            QList<PastedImageAttachment> expected;
            for (const QString &path : c.toHost)
                expected.append(PastedImageAttachment::file(path));
            for (const auto &[text, images] : paste(mime)) {
                EXPECT_EQ(images, expected);
                EXPECT_EQ(text, expected.isEmpty() ? u'a' + plain + u'd' : QStringLiteral("abcd"));
            }
        }
    }
}

// An empty clipboard (its owner gone) offers no formats at all, which Qt's own text edit
// takes as ending the process; none of these offers holds anything to take, so Ctrl+V and a
// drop leave the text and its selection as they are, hand the host no picture, and the drop
// is refused rather than taken for nothing.
TEST_F(PastedImagesTest, AnOfferWithNothingToTakeChangesNothingByPasteOrDrop)
{
    for (const EmptyOffers::Offer &offer : EmptyOffers::all()) {
        for (const auto &make : viewMakers) {
            SCOPED_TRACE(offer.label);
            const auto view = make();
            view->setHostText(QStringLiteral("abcd"));
            view->setSelectedRange({1, 2});
            QSignalSpy pasted(view.get(), &LiveMarkdownTextView::imagesPasted);
            QSignalSpy edited(view.get(), &LiveMarkdownTextView::textEdited);

            QGuiApplication::clipboard()->setMimeData(offer.make());
            QTest::keyClick(view.get(), Qt::Key_V, Qt::ControlModifier);
            Background::waitForDone();
            QCoreApplication::sendPostedEvents();

            const EmptyOffers::DropTaken taken = EmptyOffers::dropAtCentre(view->viewport(), offer);
            EXPECT_FALSE(taken.enter);
            EXPECT_FALSE(taken.drop);

            EXPECT_EQ(view->markdownText(), QStringLiteral("abcd"));
            EXPECT_EQ(view->selectedRange(), (TextRange{1, 2}));
            EXPECT_TRUE(pasted.isEmpty());
            EXPECT_TRUE(edited.isEmpty());
        }
    }
}

TEST_F(PastedImagesTest, TiffIsConvertedWhereItCanBeRead)
{
    if (!QImageReader::supportedImageFormats().contains("tiff"))
        GTEST_SKIP() << "no TIFF image plugin on this system";
    auto *mime = new QMimeData;
    mime->setData("image/tiff", encoded("TIFF"));
    for (const auto &[text, images] : paste(mime)) {
        ASSERT_EQ(images.size(), 1);
        EXPECT_EQ(decoded(images[0].data), decoded(encoded("PNG")));
    }
}

// A large picture must not stall typing: the paste returns before the picture is encoded,
// and the host gets the PNG afterwards, on the main thread.
TEST_F(PastedImagesTest, PictureDataIsEncodedAfterThePasteReturns)
{
    auto *mime = new QMimeData;
    mime->setData("image/bmp", encoded("BMP"));
    QGuiApplication::clipboard()->setMimeData(mime);
    for (const auto &make : viewMakers) {
        const auto view = make();
        QSignalSpy pasted(view.get(), &LiveMarkdownTextView::imagesPasted);
        view->paste();
        EXPECT_TRUE(pasted.isEmpty());
        Background::waitForDone();
        QCoreApplication::sendPostedEvents();
        ASSERT_EQ(pasted.size(), 1);
        const auto images = pasted.last().at(0).value<QList<PastedImageAttachment>>();
        ASSERT_EQ(images.size(), 1);
        EXPECT_EQ(decoded(images[0].data), decoded(encoded("PNG")));
    }
}

TEST_F(PastedImagesTest, RichTextPastesAsMarkdownPlainTextAsIs)
{
    struct Case {
        const char *name;
        std::function<void(QMimeData &)> fill;
        const char *expected;
    };
    const Case cases[] = {
        {"html gets one line break", [](QMimeData &mime) { mime.setHtml("<p><b>粗体</b> 文字</p>"); },
         "a**粗体** 文字\nd"},
        {"plain text unchanged", [](QMimeData &mime) { mime.setText("x\ny"); }, "ax\nyd"},
        // Picture data that does not decode is no image: the text beside it is the paste.
        {"undecodable picture data beside html",
         [](QMimeData &mime) {
             mime.setData("image/x-unknown", QByteArray("not a picture"));
             mime.setHtml("<p><b>粗体</b> 文字</p>");
         },
         "a**粗体** 文字\nd"},
        {"undecodable picture data beside plain text",
         [](QMimeData &mime) {
             mime.setData("image/bmp", QByteArray("BM broken"));
             mime.setText("x\ny");
         },
         "ax\nyd"},
        {"a text file url is no image",
         [&](QMimeData &mime) {
             root.write("only.txt", QByteArray("t"));
             mime.setUrls({QUrl::fromLocalFile(root.filePath("only.txt"))});
             mime.setText("typed");
         },
         "atypedd"},
    };
    for (const Case &c : cases) {
        auto *mime = new QMimeData;
        c.fill(*mime);
        for (const auto &[text, images] : paste(mime)) {
            EXPECT_EQ(text, QString::fromUtf8(c.expected)) << c.name;
            EXPECT_TRUE(images.isEmpty()) << c.name;
        }
    }
}
