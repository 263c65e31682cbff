#include "Core/Storage/DiskPaths.h"
#include "Core/Storage/MemoStore.h"
#include "DesignSystem/DSButton.h"
#include "Editor/Card/MemoCardHeader.h"
#include "Editor/Card/MemoCardTagRow.h"
#include "Editor/Card/MemoCardToolbar.h"
#include "Editor/Card/MemoCardView.h"
#include "Editor/MarkdownViews/PlainLabel.h"
#include "Window/WindowScene.h"
#include "ZaveloApp.h"
#include "support/PrivateUserDefaults.h"
#include "support/ScriptedSaveFileChooser.h"
#include "support/StorageTestKit.h"
#include "support/TempRoot.h"

#include <QEnterEvent>
#include <QFile>
#include <QMenu>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// A memo card of the real window on a real data root: what its toolbar, tag row and menu
// do reaches the memo's file.
class MemoCardEndToEndTest : public ::testing::Test {
protected:
    MemoCardEndToEndTest() { usePrivateUserDefaults(); }
    ~MemoCardEndToEndTest() override { usePrivateUserDefaults(); }

    QString memoFile() const { return root.filePath(StorageTestKit::dayRelative(today, DiskPaths::memoFileName(1))); }
    QByteArray memoBytes() const
    {
        QFile file(memoFile());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    static void waitUntil(const std::function<bool()> &condition, const char *what)
    {
        EXPECT_TRUE(QTest::qWaitFor(condition, 10000)) << what;
    }

    TempRoot root;
    const QDate today = QDate::currentDate();
};

// The one card the feed shows (a feed may keep hidden cards for reuse).
MemoCardView *onlyCard(QWidget &window)
{
    QList<MemoCardView *> shown;
    for (MemoCardView *card : window.findChildren<MemoCardView *>())
        if (card->isVisible())
            shown.append(card);
    return shown.size() == 1 ? shown.first() : nullptr;
}

void hover(MemoCardView *card)
{
    QEnterEvent enter(QPointF(5, 5), card->mapToGlobal(QPointF(5, 5)), card->mapToGlobal(QPointF(5, 5)));
    QApplication::sendEvent(card, &enter);
}

TEST_F(MemoCardEndToEndTest, HideSaveTagsAndExportMarkdownFromTheCard)
{
    Memo memo = StorageTestKit::memo(1, QStringLiteral("东京的早晨"));
    memo.tags = {QStringLiteral("旅行")};
    StorageTestKit::put(root, today, memo);
    ZaveloApp app(DiskPaths(root.path()), true);
    WindowScene scene(app);
    scene.show();
    QWidget &window = scene.window();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    MemoCardView *card = nullptr;
    waitUntil([&] { return (card = onlyCard(window)) != nullptr; }, "the memo's card");
    ASSERT_NE(card, nullptr);

    // Saving tags from the card's editor writes the file's tags; the reserved ones stay last.
    MemoCardTagEditor &editor = card->tagRow()->editor();
    editor.setMemo(card->inputs().memo, {}, card->inputs().callbacks.onUpdate); // a host without tag filtering
    editor.clickChip(QStringLiteral("旅行"));
    ASSERT_TRUE(editor.isOpen());
    editor.setNewTagText(QStringLiteral("东京"));
    editor.addTagOrSave();
    editor.addTagOrSave();
    waitUntil([&] { return memoBytes().contains("- 东京"); }, "the tags in the file");
    EXPECT_TRUE(memoBytes().contains("- 旅行"));

    // Hiding from the toolbar: the file gains "_hidden", the card shows only its notice.
    waitUntil([&] { return (card = onlyCard(window)) && card->inputs().memo.tags.contains(QStringLiteral("东京")); },
              "the card shows the saved tags");
    hover(card);
    ASSERT_NE(card->header()->toolbar(), nullptr);
    DSButton *hide = card->header()->toolbar()->button(MemoCardAction::hide);
    ASSERT_NE(hide, nullptr);
    QTest::mouseClick(hide, Qt::LeftButton);
    waitUntil([&] { return memoBytes().contains("- _hidden"); }, "the file gains _hidden");
    waitUntil([&] { return (card = onlyCard(window)) && card->hiddenNotice()->isVisible(); }, "the hidden notice");
    EXPECT_EQ(card->hiddenNotice()->text(), QStringLiteral("内容已隐藏"));

    // "导出为 Markdown" writes the memo's file as it stands on disk.
    ScopedSaveFileChooser chooser;
    chooser.answer = root.filePath(QStringLiteral("exported.md"));
    hover(card);
    card->header()->toolbar()->openMoreMenu();
    QMenu *menu = card->header()->toolbar()->moreMenu();
    ASSERT_NE(menu, nullptr);
    QAction *exportItem = nullptr;
    for (QAction *action : menu->actions())
        if (action->text() == QStringLiteral("导出为 Markdown"))
            exportItem = action;
    ASSERT_NE(exportItem, nullptr);
    exportItem->trigger();
    menu->close();
    QFile exported(*chooser.answer);
    ASSERT_TRUE(exported.open(QIODevice::ReadOnly));
    EXPECT_EQ(exported.readAll(), memoBytes());
}

} // namespace
