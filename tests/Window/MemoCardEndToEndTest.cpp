#include "DesignSystem/DSButton.h"
#include "Editor/Card/MemoCardHeader.h"
#include "Editor/Card/MemoCardTagRow.h"
#include "Editor/Card/MemoCardToolbar.h"
#include "Editor/MarkdownViews/PlainLabel.h"
#include "Window/WindowEndToEndFixture.h"
#include "support/ScriptedSaveFileChooser.h"

#include <QFile>

namespace {

// A memo card of the real window on a real data root: what its toolbar, tag row and menu
// do reaches the memo's file.
using MemoCardEndToEndTest = WindowEndToEndTest;

TEST_F(MemoCardEndToEndTest, HideSaveTagsAndExportMarkdownFromTheCard)
{
    Memo memo = StorageTestKit::memo(1, QStringLiteral("东京的早晨"));
    memo.tags = {QStringLiteral("旅行")};
    StorageTestKit::put(root, today, memo);
    ASSERT_NO_FATAL_FAILURE(showWindow());
    MemoCardView *card = nullptr;
    waitUntil([&] { return (card = onlyCard()) != nullptr; }, "the memo's card");
    ASSERT_NE(card, nullptr);

    // Saving tags from the card's editor writes the file's tags; the reserved ones stay last.
    MemoCardTagEditor &editor = card->tagRow()->editor();
    editor.setMemo(card->inputs().memo, {}, card->inputs().callbacks.onUpdate); // a host without tag filtering
    editor.clickChip(QStringLiteral("旅行"));
    ASSERT_TRUE(editor.isOpen());
    editor.setNewTagText(QStringLiteral("东京"));
    editor.addTagOrSave();
    editor.addTagOrSave();
    waitUntil([&] { return memoBytes(1).contains("- 东京"); }, "the tags in the file");
    EXPECT_TRUE(memoBytes(1).contains("- 旅行"));

    // Hiding from the toolbar: the file gains "_hidden", the card shows only its notice.
    waitUntil([&] { return (card = onlyCard()) && card->inputs().memo.tags.contains(QStringLiteral("东京")); },
              "the card shows the saved tags");
    hoverCard(card);
    ASSERT_NE(card->header()->toolbar(), nullptr);
    DSButton *hide = card->header()->toolbar()->button(MemoCardAction::hide);
    ASSERT_NE(hide, nullptr);
    QTest::mouseClick(hide, Qt::LeftButton);
    waitUntil([&] { return memoBytes(1).contains("- _hidden"); }, "the file gains _hidden");
    waitUntil([&] { return (card = onlyCard()) && card->hiddenNotice()->isVisible(); }, "the hidden notice");
    EXPECT_EQ(card->hiddenNotice()->text(), QStringLiteral("内容已隐藏"));

    // "导出为 Markdown" writes the memo's file as it stands on disk.
    ScopedSaveFileChooser chooser;
    chooser.answer = root.filePath(QStringLiteral("exported.md"));
    ASSERT_TRUE(chooseFromMoreMenu(card, QStringLiteral("导出为 Markdown")));
    QFile exported(*chooser.answer);
    ASSERT_TRUE(exported.open(QIODevice::ReadOnly));
    EXPECT_EQ(exported.readAll(), memoBytes(1));
}

} // namespace
