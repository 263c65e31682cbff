/*
 * Runs the downloader against a day folder in one temporary root, with a second root as the
 * destination and a scripted save panel in place of a real one. The fixture writes one attachment
 * and passes the same inputs to its downloads, while reported messages gather in a list. A test
 * sets the panel's answer before it calls download. Copies that really start are awaited through
 * the finished signal; refused names and a cancelled panel are checked right after the call. The
 * last test needs no fixture, since it looks at the save request alone.
 */
#include "Core/Storage/AttachmentManager.h"
#include "Core/Storage/DiskPaths.h"
#include "Editor/Card/AttachmentDownloader.h"
#include "support/ScriptedSaveFileChooser.h"
#include "support/TempRoot.h"

#include <QSignalSpy>
#include <gtest/gtest.h>
#include <vector>

namespace {

QString u(const char *text)
{
    return QString::fromUtf8(text);
}

class AttachmentDownloaderTest : public ::testing::Test {
protected:
    // The root is declared before the manager, so its path already exists when this initializer
    // reads it. The inputs hold a plain pointer to the manager, which therefore has to live as
    // long as they are used.
    AttachmentDownloaderTest() : attachments(DiskPaths(root.path()))
    {
        root.write(QStringLiteral("2026-05-26/A1B2C3D4.png"), QByteArray("png bytes"));
        in.date = QDate(2026, 5, 26);
        in.attachmentManager = &attachments;
        in.memo.setAttachments({QStringLiteral("A1B2C3D4.png")});
        in.callbacks.onError = [this](const QString &message) { errors.append(message); };
    }

    // Downloads and waits for the copy on the worker pool to end.
    void downloadAndWait(const QString &name)
    {
        // The spy connects before the download starts, and wait() runs an event loop for up to
        // 5000 ms. A failed ASSERT here leaves this helper but not the test that called it.
        QSignalSpy finished(&downloader, &AttachmentDownloader::finished);
        downloader.download(in, name, nullptr);
        ASSERT_TRUE(finished.wait(5000));
    }

    TempRoot root;
    TempRoot elsewhere;
    AttachmentManager attachments;
    MemoCardInputs in;
    ScriptedSaveFileChooser chooser;
    // Takes the chooser's address, so the chooser must stay declared above it and be destroyed
    // after it.
    AttachmentDownloader downloader{&chooser};
    QStringList errors;
};

TEST_F(AttachmentDownloaderTest, AMissingOrUnsafeNameIsReportedWithoutAPanel)
{
    // Lies in the root, one level above the day folder, so "../secret.txt" points at a file that
    // exists. An error for it shows that the name itself is refused, not that nothing was found.
    root.write(QStringLiteral("secret.txt"), QByteArray("outside the day"));
    for (const QString &name : {u("GONE.png"), u("../secret.txt"), u("a/b.png"), u(".."), u("")}) {
        errors.clear();
        downloader.download(in, name, nullptr);
        EXPECT_EQ(errors, QStringList{u("附件不存在：") + name}) << name.toStdString();
    }
    EXPECT_TRUE(chooser.requests.empty());

    // Without onError the card stays silent.
    in.callbacks.onError = nullptr;
    downloader.download(in, u("GONE.png"), nullptr);
    EXPECT_TRUE(chooser.requests.empty());
}

TEST_F(AttachmentDownloaderTest, CopiesThroughATemporaryFileThatReplacesTheChosenOne)
{
    const QString target = elsewhere.filePath(QStringLiteral("图片.png"));
    // Longer than the nine bytes that replace it: writing over it without truncation would leave a
    // tail and fail the comparison.
    elsewhere.write(QStringLiteral("图片.png"), QByteArray("older content, longer than the new one"));
    chooser.answer = target;
    downloadAndWait(QStringLiteral("A1B2C3D4.png"));
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
    EXPECT_EQ(elsewhere.read(QStringLiteral("图片.png")), QByteArray("png bytes"));
    EXPECT_EQ(elsewhere.files(), QStringList{QStringLiteral("图片.png")}) << "no temporary file left";
    // The stored attachment must survive, as a download copies and does not move.
    EXPECT_EQ(root.read(QStringLiteral("2026-05-26/A1B2C3D4.png")), QByteArray("png bytes"));
    EXPECT_EQ(chooser.saved(), std::vector<QString>{target});
}

TEST_F(AttachmentDownloaderTest, AFailedWriteIsReportedAndLeavesNothingBehind)
{
    // The parent folder does not exist, so no file can be created there. The helper still expects
    // finished, which means that a failed copy has to signal its end too.
    chooser.answer = elsewhere.filePath(QStringLiteral("no such folder/图片.png"));
    downloadAndWait(QStringLiteral("A1B2C3D4.png"));
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].startsWith(u("下载失败："))) << errors[0].toStdString();
    // Compares lengths because the wording of the reason may depend on the system.
    EXPECT_GT(errors[0].size(), u("下载失败：").size()) << "with the reason";
    EXPECT_TRUE(elsewhere.files().isEmpty());
    EXPECT_TRUE(chooser.saved().empty());
}

TEST_F(AttachmentDownloaderTest, ACancelledPanelDoesNothing)
{
    chooser.answer = std::nullopt;
    QSignalSpy finished(&downloader, &AttachmentDownloader::finished);
    downloader.download(in, QStringLiteral("A1B2C3D4.png"), nullptr);
    // One request proves that the panel was reached, so the empty lists below come from the cancel
    // and not from a refused name.
    EXPECT_EQ(chooser.requests.size(), 1u);
    EXPECT_TRUE(errors.isEmpty());
    EXPECT_TRUE(elsewhere.files().isEmpty());
}

TEST(AttachmentDownloadRequest, NamesTheCopyAfterTheAttachmentsTitle)
{
    struct Case {
        const char *stored;
        const char *description;
        const char *originalName;
        bool transcript;
        const char *expectedTitle;
        const char *expectedName;
    };
    // A description wins over the original name, which loses its extension in the title. In the
    // last row the title keeps "会议/纪要：上午", but "/" and "：" each become "-" in the file name.
    const Case cases[] = {
        // Neither description nor original name: the display name of the stored file.
        {"A1B2C3D4.png", nullptr, nullptr, false, "PNG 文件", "PNG 文件.png"},
        {"A1B2C3D4.m4a", nullptr, nullptr, true, "录音", "录音.m4a"},
        {"A1B2C3D4.pdf", nullptr, "合同 终稿.pdf", false, "合同 终稿", "合同 终稿.pdf"},
        {"A1B2C3D4.m4a", "会议/纪要：上午", "x.m4a", true, "会议/纪要：上午", "会议-纪要-上午.m4a"},
    };
    for (const Case &c : cases) {
        Memo memo;
        const QString stored = u(c.stored);
        if (c.description)
            memo.editAttachmentDescriptions().insert(stored, u(c.description));
        if (c.originalName)
            memo.editOriginalNames().insert(stored, u(c.originalName));
        if (c.transcript)
            memo.editAudioTranscripts().insert(stored, AudioTranscript());
        const SaveFileRequest request = AttachmentDownloader::saveRequest(memo, stored);
        EXPECT_EQ(request.title, u(c.expectedTitle)) << c.stored;
        EXPECT_EQ(request.proposedName, u(c.expectedName)) << c.stored;
        // The part after the last dot, without the dot: "A1B2C3D4.png" gives "png".
        EXPECT_EQ(request.defaultSuffix, stored.section(u'.', -1));
    }
    EXPECT_TRUE(AttachmentDownloader::saveRequest(Memo(), u("A1B2C3D4.png")).nameFilter.endsWith(u("(*.png)")));
}

} // namespace
