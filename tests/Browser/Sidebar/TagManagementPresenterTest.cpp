/*
 * Tests the widgets shown for the tag controller's state. Triggering a menu action sets a target
 * or a pending question in the controller; the presenter opens the matching sheet or message box
 * over the window, passes the user's answer back and drops the widget. The accessors return null
 * while nothing is open, which is how the tests see that a sheet has come or gone.
 */
#include "Browser/Sidebar/TagManagementPresenter.h"

#include "Browser/Sidebar/TagChoiceSheet.h"
#include "Browser/Sidebar/TagPathSheet.h"
#include "TagManagementFixture.h"

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

namespace {

// The presenter over a shown window, as the sidebar's rows use it.
class TagManagementPresenterTest : public TagManagementTest {
public:
    // Declared before the presenter, which keeps using it as the window for its sheets, and
    // therefore destroyed after it.
    QWidget window;
    TagManagementPresenter presenter{*controller, window};

    TagManagementPresenterTest() { window.show(); }

    QStringList buttonTexts(QMessageBox *box) const
    {
        QStringList texts;
        for (QAbstractButton *button : box->buttons())
            texts.append(button->text());
        // Button order differs between platforms, so the texts are sorted. An expected list has to
        // be written in sorted order too.
        texts.sort();
        return texts;
    }
    QAbstractButton *button(QMessageBox *box, const QString &text) const
    {
        for (QAbstractButton *candidate : box->buttons()) {
            if (candidate->text() == text)
                return candidate;
        }
        return nullptr;
    }
};

TEST_F(TagManagementPresenterTest, TheConfirmationAppearsOnlyOnceTheCountHasArrived)
{
    for (int seq : {1, 2, 3})
        putTagged(StorageTestKit::day1, seq, l({"项目"}));
    QMenu *menu = presenter.showMenu(s("项目"), false, window.mapToGlobal(QPoint(10, 10)));
    for (QAction *action : menu->actions()) {
        if (action->text() == s("删除标签"))
            action->trigger();
    }
    menu->close();
    // The action has only queued the count so far, and no box may appear without its number.
    EXPECT_EQ(presenter.deleteConfirmation(), nullptr);

    counter.runAll();
    QCoreApplication::processEvents();
    QMessageBox *box = presenter.deleteConfirmation();
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->isVisible());
    EXPECT_EQ(box->windowModality(), Qt::WindowModal);
    EXPECT_EQ(box->text(), s("删除标签「项目」"));
    EXPECT_EQ(box->informativeText(), s("「项目」下有 3 条笔记。"));
    EXPECT_EQ(buttonTexts(box), l({"仅删除标签", "删除标签和 3 条笔记", "取消"}));

    // The box closes with the click, but the memos go to the trash only when the worker runs, so
    // the trash is checked after finishOperations().
    QTest::mouseClick(button(box, s("删除标签和 3 条笔记")), Qt::LeftButton);
    EXPECT_EQ(presenter.deleteConfirmation(), nullptr);
    finishOperations();
    EXPECT_EQ(trashed(), 3);
}

TEST_F(TagManagementPresenterTest, SheetsOpenWithTheirTargetAndCloseWithTheAnswer)
{
    putTagged(StorageTestKit::day1, 1, l({"a/b"}));
    controller->trigger(TagManagementMenu::Action::rename, s("a/b"));
    auto *rename = qobject_cast<TagPathSheet *>(presenter.renameSheet());
    ASSERT_NE(rename, nullptr);
    EXPECT_TRUE(rename->isVisible());
    EXPECT_EQ(rename->field().text(), s("a/b"));
    // Text made up of blanks counts as empty and cannot be confirmed.
    rename->field().setText(s(" \t"));
    EXPECT_FALSE(rename->confirmButton().isEnabled());
    rename->field().setText(s("c"));
    // Return in the field confirms like the button. Only the last part of the path is replaced: c
    // typed for a/b gives a/c, although the field showed the full path.
    QTest::keyClick(&rename->field(), Qt::Key_Return);
    EXPECT_EQ(presenter.renameSheet(), nullptr);
    finishOperations();
    EXPECT_EQ(tagsOnDisk(1), l({"a/c"}));

    // Escape answers like "关闭": the colour stays as it was and the sheet goes.
    tagConfig.setColor(QStringLiteral("FF9500"), s("a/c"));
    controller->trigger(TagManagementMenu::Action::setColor, s("a/c"));
    auto *color = qobject_cast<TagChoiceSheet *>(presenter.colorSheet());
    ASSERT_NE(color, nullptr);
    // The sheet answers with the colour it was opened with, so storing that answer changes
    // nothing, while the controller's target is still cleared.
    QTest::keyClick(color, Qt::Key_Escape);
    EXPECT_EQ(presenter.colorSheet(), nullptr);
    EXPECT_EQ(controller->colorTarget(), std::nullopt);
    EXPECT_EQ(tagConfig.color(s("a/c")), QStringLiteral("FF9500"));

    controller->trigger(TagManagementMenu::Action::merge, s("a/c"));
    auto *merge = qobject_cast<TagPathSheet *>(presenter.mergeSheet());
    ASSERT_NE(merge, nullptr);
    EXPECT_TRUE(merge->field().text().isEmpty());
    EXPECT_FALSE(merge->confirmButton().isEnabled());
    QTest::mouseClick(&merge->cancelButton(), Qt::LeftButton);
    EXPECT_EQ(presenter.mergeSheet(), nullptr);
    // Cancelling the merge leaves no storage call behind, and neither did the colour sheet before
    // it.
    EXPECT_EQ(worker->pending(), 0);
}

} // namespace
