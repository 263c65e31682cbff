/*
 * Draws the focus editor as preview, as text editing and while recording, once in each theme, and
 * can keep the pictures as PNG files. For each theme the test stores the setting, writes a memo
 * with a photo, a PDF and a recording into the day folder, and shows the dialog. settleLook has to
 * run before each grab, so that thumbnails, delayed updates and cross-fades are over. Pixels are
 * not compared: without an output folder the test checks that the dialog reaches these states.
 */
#include "DesignSystem/DSTransitionOverlay.h"
#include "DesignSystem/DS.h"
#include "Editor/Focus/FocusAttachmentGrid.h"
#include "Editor/Focus/FocusDialogFixture.h"
#include "Editor/Focus/FocusInspector.h"
#include "Editor/Media/AsyncThumbnail.h"
#include "Editor/Media/AttachmentCardView.h"
#include "Editor/TextViews/PastedImageReader.h"

#include <QDir>
#include <QPainter>

namespace {

// The focus editor in its three looks, both themes. With ZAVELO_FOCUS_SCREENSHOTS set to a
// folder, each picture is saved there as "focus-editor-<look>-<theme>.png".
class FocusEditorScreenshotTest : public FocusDialogTest {
protected:
    static void save(const QImage &image, const QString &name)
    {
        // An unset variable gives an empty string, and then nothing is written. The assertion
        // leaves this helper alone: a failed write is reported, while the calling test goes on to
        // its next picture.
        const QString folder = qEnvironmentVariable("ZAVELO_FOCUS_SCREENSHOTS");
        if (!folder.isEmpty()) {
            ASSERT_TRUE(image.save(QDir(folder).filePath(name)));
        }
    }

    Memo journalMemo()
    {
        QImage photo(640, 420, QImage::Format_RGB32);
        photo.fill(QColor(0x7a, 0xa6, 0xc2));
        QPainter painter(&photo);
        painter.fillRect(QRect(0, 280, 640, 140), QColor(0x4f, 0x7a, 0x5a));
        painter.end();
        root.write(StorageTestKit::dayRelative(today, QStringLiteral("A1B2C3D4.png")), *PastedImageReader::pngData(photo));
        // Filler of some size, not a real PDF or recording; the test neither opens nor plays these
        // files.
        dayFile(QStringLiteral("C3D4E5F6.pdf"), QByteArray(18000, 'p'));
        dayFile(QStringLiteral("D4E5F6A7.m4a"), QByteArray(240000, 'a'));

        Memo memo = StorageTestKit::memo(
            3, QString::fromUtf8("## 湖边晨读\n\n今天读完了《瓦尔登湖》的第二章，**简单生活**的想法很打动我。\n\n"
                                 "- 早起散步二十分钟\n- 记下三件小事\n\n参考：https://example.com/walden-notes"));
        memo.time = QStringLiteral("07:42");
        memo.tags = {QString::fromUtf8("晨读"), QString::fromUtf8("日记/阅读"), QStringLiteral("_import")};
        memo.setAttachments(
            {QStringLiteral("A1B2C3D4.png"), QStringLiteral("C3D4E5F6.pdf"), QStringLiteral("D4E5F6A7.m4a")});
        memo.setOriginalNames({{QStringLiteral("C3D4E5F6.pdf"), QString::fromUtf8("读书摘录.pdf")}});
        AudioTranscript transcript;
        transcript.text = QString::fromUtf8("湖面很安静，我想把每天早上的时间留给阅读。");
        transcript.segments = {AudioTranscriptSegment(transcript.text, 0, 6)};
        memo.setAudioTranscripts({{QStringLiteral("D4E5F6A7.m4a"), transcript}});
        return put(today, memo);
    }

    // Lets the thumbnail arrive and the pause after typing pass.
    void settleLook()
    {
        // Thumbnails are awaited in real time, as they do not depend on the scripted clock
        // advanced below; cards without an image are passed over.
        for (AttachmentCardView *card : dialog->inspector()->attachmentGrid()->cards()) {
            if (card->content().isImage) {
                EXPECT_TRUE(QTest::qWaitFor([card] { return !card->thumbnail()->isLoading(); }, 10000));
            }
        }
        timers.advance(1s);
        QCoreApplication::processEvents();
        // A switch between writing and reading cross-fades; the picture shows where it ends.
        EXPECT_TRUE(QTest::qWaitFor(
            [this] {
                // The list is fetched anew on each poll, as overlays may come and go. With no
                // overlay in the dialog the condition holds at once.
                const auto overlays = dialog->findChildren<DSTransitionOverlay *>();
                return std::none_of(overlays.begin(), overlays.end(),
                                    [](const DSTransitionOverlay *overlay) { return overlay->isVisible(); });
            },
            10000));
    }
};

TEST_F(FocusEditorScreenshotTest, EditPreviewAndRecordingInBothThemes)
{
    for (DS::Theme theme : DS::Theme::allCases()) {
        DS::Theme::store(theme);
        const Memo memo = journalMemo();
        show(memo);
        settleLook();
        ASSERT_TRUE(shown().isPreviewMode());
        save(dialog->grab().toImage(), QStringLiteral("focus-editor-preview-%1.png").arg(theme.rawValue()));

        shown().setPreviewMode(false);
        textView()->setSelectedRange({3, 4});
        settleLook();
        save(dialog->grab().toImage(), QStringLiteral("focus-editor-edit-%1.png").arg(theme.rawValue()));

        show(memo, scriptedEnvironment());
        ASSERT_NE(scripted, nullptr);
        // Filled in before set, after which the card is expected to show it: 75 s reads 1:15.
        scripted->seconds = 75;
        scripted->set(true, false, false);
        shown().setNewTagText(QString::fromUtf8("散步"));
        settleLook();
        save(dialog->grab().toImage(), QStringLiteral("focus-editor-recording-%1.png").arg(theme.rawValue()));
        // Torn down before the next theme is stored, so no dialog lives through the change.
        dialog.reset();
    }
}

} // namespace
