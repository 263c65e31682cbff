/*
 * Checks how AttachmentPicker sets up a file dialog and turns its outcome into a list of URLs. The
 * fixture writes sample files into a temporary root, and the tests pass their URLs straight to
 * chosenFiles or let a configured dialog find them by name. A real dialog has to be configured
 * before files are selected and accepted, since its result code and selected URLs feed
 * chosenFiles.
 */
#include "Core/Ui/AttachmentPicker.h"

#include "support/TempRoot.h"

#include <QDialog>
#include <QFileDialog>
#include <QImage>
#include <gtest/gtest.h>

namespace {
class AttachmentPickerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QImage image(4, 4, QImage::Format_RGB32);
        image.fill(Qt::red);
        // A failed assertion here makes GoogleTest skip the test body, so no test runs without the
        // picture.
        ASSERT_TRUE(image.save(root.filePath(QStringLiteral("photo.png"))));
        root.write(QStringLiteral("notes.txt"), QByteArray("plain text"));
        root.write(QStringLiteral("paper.pdf"), QByteArray("%PDF-1.4\n%%EOF\n"));
        // The picture extension sits mid-name, so a filter that merely searches for ".jpg" would
        // wrongly keep this file.
        root.write(QStringLiteral("renamed.jpg.txt"), QByteArray("not a picture"));
    }

    QUrl url(const char *name) const { return QUrl::fromLocalFile(root.filePath(QString::fromUtf8(name))); }

    TempRoot root;
};
} // namespace

TEST_F(AttachmentPickerTest, DialogAllowsSeveralFilesAndNoFolders)
{
    for (const bool onlyImages : {true, false}) {
        QFileDialog dialog;
        AttachmentPicker::configure(dialog, onlyImages);
        EXPECT_EQ(dialog.fileMode(), QFileDialog::ExistingFiles);
        EXPECT_EQ(dialog.acceptMode(), QFileDialog::AcceptOpen);
        EXPECT_EQ(dialog.nameFilters(), AttachmentPicker::nameFilters(onlyImages));
        EXPECT_EQ(dialog.selectedNameFilter(), AttachmentPicker::nameFilters(onlyImages).constFirst());
    }
    // Pictures only offers just the picture filter; otherwise the first filter admits any file.
    EXPECT_EQ(AttachmentPicker::nameFilters(true).size(), 1);
    EXPECT_TRUE(AttachmentPicker::nameFilters(true).constFirst().contains(QLatin1String("*.png")));
    EXPECT_TRUE(AttachmentPicker::nameFilters(false).constFirst().endsWith(QLatin1String("(*)")));
}

TEST_F(AttachmentPickerTest, ResultFollowsHowTheDialogEnded)
{
    const QList<QUrl> three = {url("notes.txt"), url("photo.png"), url("paper.pdf")};
    // The URLs are passed even on rejection: the result code alone must empty the list.
    EXPECT_TRUE(AttachmentPicker::chosenFiles(QDialog::Rejected, three, false).isEmpty());
    EXPECT_EQ(AttachmentPicker::chosenFiles(QDialog::Accepted, three, false), three);
    EXPECT_TRUE(AttachmentPicker::chosenFiles(QDialog::Accepted, {}, false).isEmpty());
    // Pictures only: whatever else was typed into the name field is left out.
    EXPECT_EQ(AttachmentPicker::chosenFiles(QDialog::Accepted, three + QList<QUrl>{url("renamed.jpg.txt")}, true),
              QList<QUrl>({url("photo.png")}));
}

TEST_F(AttachmentPickerTest, AConfiguredDialogReturnsTheFilesChosenInIt)
{
    QFileDialog dialog;
    // The steps below need Qt's own widget dialog, which can be filled and accepted from code
    // without being shown.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    AttachmentPicker::configure(dialog, false);
    dialog.setDirectory(root.path());
    // Several names go in as one string, each in quotes, and resolve against the directory set
    // just before.
    dialog.selectFile(QStringLiteral("\"notes.txt\" \"photo.png\" \"paper.pdf\""));
    // QFileDialog::accept() is protected, so the call goes through the public QDialog one and
    // still dispatches to the override.
    static_cast<QDialog &>(dialog).accept(); // the dialog's own accept checks the files
    EXPECT_EQ(AttachmentPicker::chosenFiles(dialog.result(), dialog.selectedUrls(), false).size(), 3);
}
