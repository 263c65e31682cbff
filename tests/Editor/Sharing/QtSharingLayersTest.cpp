/*
 * Checks the clipboard writer against the application's real clipboard, and the save chooser
 * against the real QFileDialog it opens. Asking has a fixed order: choose opens the dialog as a
 * child of the window, the test finds it there, answers it and deletes it. The chooser keeps a
 * starting folder between questions, which changes when a chosen target is reported as saved.
 */
#include "Editor/Sharing/QtClipboardWriter.h"
#include "Editor/Sharing/QtSaveFileChooser.h"

#include "support/QtTestPrinters.h"
#include "support/TempRoot.h"

#include <QClipboard>
#include <QDir>
#include <QFileDialog>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QUrl>
#include <QWidget>
#include <functional>
#include <gtest/gtest.h>
#include <optional>

namespace {

TEST(QtClipboardWriterTest, PlacesEachKindOfCopy)
{
    QtClipboardWriter writer;
    const QMimeData *data = nullptr;

    ASSERT_TRUE(writer.writeTextAndHtml(QStringLiteral("plain"), QStringLiteral("<p>html</p>")));
    data = QGuiApplication::clipboard()->mimeData();
    EXPECT_EQ(data->text(), QStringLiteral("plain"));
    EXPECT_EQ(data->html(), QStringLiteral("<p>html</p>"));

    ASSERT_TRUE(writer.writeFileUrl(QStringLiteral("/tmp/a b.md"), QStringLiteral("document")));
    // Fetched again after the write, because the clipboard owns the data and may have dropped the
    // earlier object.
    data = QGuiApplication::clipboard()->mimeData();
    EXPECT_EQ(data->urls(), QList<QUrl>{QUrl::fromLocalFile(QStringLiteral("/tmp/a b.md"))});
    EXPECT_EQ(data->text(), QStringLiteral("document"));
    // A write replaces the whole clipboard, so the HTML of the copy before is gone.
    EXPECT_FALSE(data->hasHtml());

    QImage image(4, 2, QImage::Format_RGBA8888);
    image.fill(Qt::red);
    ASSERT_TRUE(writer.writeImage(image));
    EXPECT_EQ(QGuiApplication::clipboard()->image().size(), QSize(4, 2));
    // An image without pixels is refused instead of being placed.
    EXPECT_FALSE(writer.writeImage(QImage()));
}

// The dialog is modal to the window and answers once, with the path or with nothing.
TEST(QtSaveFileChooserTest, AsksWithTheRequestAndPassesTheAnswerOn)
{
    TempRoot root;
    QWidget window;
    QtSaveFileChooser chooser;
    const SaveFileRequest request{QStringLiteral("导出"), QStringLiteral("Markdown (*.md)"), QStringLiteral("a.md"),
                                  QStringLiteral("md")};
    for (const bool accept : {true, false}) {
        std::vector<std::optional<QString>> answers;
        chooser.choose(&window, request, [&answers](std::optional<SaveTarget> target) {
            answers.push_back(target ? std::optional<QString>(target->path()) : std::nullopt);
        });
        auto *dialog = window.findChild<QFileDialog *>();
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("导出"));
        EXPECT_EQ(dialog->defaultSuffix(), QStringLiteral("md"));
        EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptSave);
        EXPECT_EQ(dialog->windowModality(), Qt::WindowModal);
        dialog->setDirectory(root.path());
        // The name has no ending, so the default suffix has to make it "b.md".
        dialog->selectFile(QStringLiteral("b"));
        // QFileDialog makes accept() protected. The call through QDialog is allowed and, being
        // virtual, still runs the file dialog's own version.
        if (accept)
            static_cast<QDialog *>(dialog)->accept();
        else
            dialog->reject();
        ASSERT_EQ(answers.size(), 1u);
        if (accept)
            EXPECT_EQ(answers.front(), std::optional<QString>(root.filePath(QStringLiteral("b.md"))));
        else
            EXPECT_EQ(answers.front(), std::nullopt);
        // The next round looks the dialog up by type under the same window, so the old one must be
        // gone by then.
        delete dialog;
    }
}

// The first panel opens in the home folder, not wherever the process was started; later ones
// open where the last file was saved, once its caller reports it written, even after the panel
// has gone. A cancelled panel, or a file that was not written, moves nothing.
TEST(QtSaveFileChooserTest, OpensInTheHomeFolderThenWhereTheLastFileWasSaved)
{
    TempRoot root;
    QDir(root.path()).mkpath(QStringLiteral("exports"));
    const QString exports = root.filePath(QStringLiteral("exports"));
    QWidget window;
    QtSaveFileChooser chooser;
    const SaveFileRequest request{QStringLiteral("导出"), QStringLiteral("Markdown (*.md)"), QStringLiteral("a.md"),
                                  QStringLiteral("md")};
    std::optional<SaveTarget> chosen;
    // Answers one panel and returns the folder it opened in, read before the answer changes it.
    // The target is cleared first, so a cancelled panel leaves none.
    const auto ask = [&](const std::function<void(QFileDialog *)> &answer) {
        chosen.reset();
        // The target is moved out and kept, so that it can be reported as saved after the dialog
        // is deleted.
        chooser.choose(&window, request, [&chosen](std::optional<SaveTarget> target) { chosen = std::move(target); });
        QFileDialog *dialog = window.findChild<QFileDialog *>();
        // ASSERT_NE would need a function returning void, so a missing dialog is handled by the
        // conditions below.
        EXPECT_NE(dialog, nullptr);
        const QString folder = dialog ? dialog->directory().absolutePath() : QString();
        if (dialog) {
            answer(dialog);
            delete dialog;
        }
        return folder;
    };
    const auto saveIn = [](const QString &folder) {
        return [folder](QFileDialog *dialog) {
            dialog->setDirectory(folder);
            dialog->selectFile(QStringLiteral("b"));
            static_cast<QDialog *>(dialog)->accept();
        };
    };
    const auto cancel = [](QFileDialog *dialog) { dialog->reject(); };

    // The first two panels choose exports, but neither is reported before the next opens, so both
    // start at home. Reporting the second moves the start to exports, where it stays through the
    // cancelled third; the fourth chooses the root, and the fifth opens there once that is
    // reported.
    EXPECT_EQ(ask(saveIn(exports)), QDir::homePath());
    EXPECT_EQ(ask(saveIn(exports)), QDir::homePath()) << "the file was not written";
    ASSERT_TRUE(chosen.has_value());
    chosen->saved();
    EXPECT_EQ(ask(cancel), exports);
    EXPECT_EQ(ask(saveIn(root.path())), exports);
    ASSERT_TRUE(chosen.has_value());
    chosen->saved();
    EXPECT_EQ(ask(cancel), root.path());
}

} // namespace
