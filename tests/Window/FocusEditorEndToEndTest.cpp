#include "Core/Storage/Drafts/DraftWriteQueue.h"
#include "Core/Storage/MemoStore.h"
#include "DesignSystem/DSButton.h"
#include "Editor/Focus/FocusAttachmentGrid.h"
#include "Editor/Focus/FocusEditorPane.h"
#include "Editor/Focus/FocusEditorToolbar.h"
#include "Editor/Focus/FocusInspector.h"
#include "Editor/Focus/FocusMemoEditorDialog.h"
#include "Editor/Focus/FocusMemoEditorModel.h"
#include "Editor/Focus/FocusTagSection.h"
#include "Editor/Media/AttachmentCardView.h"
#include "Editor/TextViews/FocusTextView.h"
#include "Window/WindowEndToEndFixture.h"

#include <QDir>
#include <QLineEdit>
#include <QPushButton>

namespace {

// The focus editor as the real window opens it from a card, on a real data root with the
// application's view model: what is typed and saved there reaches the memo's file.
using FocusEditorEndToEndTest = WindowEndToEndTest;

AttachmentCardView *cardOf(FocusInspector *inspector, const QString &name)
{
    for (AttachmentCardView *card : inspector->attachmentGrid()->cards())
        if (card->content().filename == name)
            return card;
    return nullptr;
}

TEST_F(FocusEditorEndToEndTest, TypeTagRemoveAnAttachmentAndSave)
{
    const Memo memo =
        StorageTestKit::memo(1, QStringLiteral("draft one"), {QStringLiteral("keep.png"), QStringLiteral("gone.pdf")});
    StorageTestKit::put(root, today, memo);
    root.write(StorageTestKit::dayRelative(today, QStringLiteral("keep.png")), QByteArray("png"));
    root.write(StorageTestKit::dayRelative(today, QStringLiteral("gone.pdf")), QByteArray("pdf"));
    ASSERT_NO_FATAL_FAILURE(showWindow());
    MemoCardView *card = nullptr;
    waitUntil([&] { return (card = onlyCard()) != nullptr; }, "the memo's card");
    ASSERT_NE(card, nullptr);

    // The card's double click opens the editor the window registered.
    QTest::mouseDClick(card, Qt::LeftButton, {}, QPoint(card->width() / 2, 12));
    FocusMemoEditorDialog *dialog = nullptr;
    waitUntil([&] { return (dialog = window().findChild<FocusMemoEditorDialog *>()) && dialog->isVisible(); },
              "the focus editor");
    ASSERT_NE(dialog, nullptr);

    dialog->toolbar()->previewButton()->click();
    FocusTextView *text = dialog->pane()->textView();
    text->setFocus();
    text->moveCursor(QTextCursor::End);
    QTest::keyClicks(text, QStringLiteral(" and two"));
    QLineEdit *tagField = dialog->inspector()->tagSection()->addField();
    QTest::keyClicks(tagField, QStringLiteral("travel"));
    QTest::keyClick(tagField, Qt::Key_Return);
    AttachmentCardView *gone = cardOf(dialog->inspector(), QStringLiteral("gone.pdf"));
    ASSERT_NE(gone, nullptr);
    QTest::mouseClick(gone, Qt::LeftButton, {}, gone->badgeRect().center());
    ASSERT_EQ(dialog->model().attachments(), QStringList{QStringLiteral("keep.png")});

    const QString drafts = app->viewModel().draftStore().draftsDir();
    dialog->toolbar()->saveButton()->click();
    const MemoStore store(DiskPaths(root.path()));
    waitUntil([&] { return store.read(today, 1) && store.read(today, 1)->body == QStringLiteral("draft one and two"); },
              "the saved body");
    const Memo saved = *store.read(today, 1);
    EXPECT_EQ(saved.tags, QStringList{QStringLiteral("travel")});
    EXPECT_EQ(saved.attachments(), QStringList{QStringLiteral("keep.png")});
    waitUntil([&] { return trashedAttachments() == QStringList{QStringLiteral("gone.pdf")}; },
              "the removed file in the attachment trash");
    EXPECT_FALSE(inDay(QStringLiteral("gone.pdf")));
    EXPECT_TRUE(inDay(QStringLiteral("keep.png")));
    waitUntil([&] { return window().findChild<FocusMemoEditorDialog *>() == nullptr; }, "the editor closed");
    // The draft goes on the drafts' own line, after the save: every change queued there by now
    // has reached the disk once the line runs a job of its own.
    DraftWriteQueue::shared().run(root.path(), [] {});
    EXPECT_TRUE(QDir(drafts).entryList({QStringLiteral("focus-*")}, QDir::Files).isEmpty()) << "no draft left";
}

} // namespace
