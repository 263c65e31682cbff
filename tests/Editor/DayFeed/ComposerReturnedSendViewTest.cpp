#include "ComposerViewFixture.h"
#include "DesignSystem/DSButton.h"
#include "DesignSystem/DSFocusRing.h"
#include "Editor/DayFeed/ComposerEditBanner.h"
#include "Editor/DayFeed/ComposerHeldSendsView.h"
#include "Editor/DayFeed/ComposerRowsArea.h"
#include "Editor/DayFeed/ComposerToolbar.h"
#include "Editor/TextViews/QuickInputTextView.h"
#include "support/SelfTurningButtons.h"

#include <QApplication>
#include <QLabel>
#include <QTest>

namespace {

class ComposerReturnedSendViewTest : public ComposerViewTest {
protected:
    const QDate yesterday = today.addDays(-1);

    void activate()
    {
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }
};

// The banner's cancel of an edit the user sent that came back drops it only once they say so:
// it asks, and the question answers from the keyboard. Return and Escape keep the edit; Tab to
// "放弃修改" and Space drops it, the memo staying as it is on disk, and the new memo that
// waited beside it comes in.
TEST_F(ComposerReturnedSendViewTest, CancellingAnEditThatCameBackAsksFirst)
{
    shownView();
    activate();
    editAndNewMemoComeBack(put(yesterday, 1, QStringLiteral("old body")), yesterday, QStringLiteral("old body edited"),
                           QStringLiteral("QN new\n第二行"));
    ASSERT_TRUE(view->editBanner()->isVisibleTo(&window));
    struct Answer {
        const char *name;
        std::function<void(DSAlert &)> keys;
        bool drops;
    };
    const Answer answers[] = {
        {"Escape", [](DSAlert &question) { QTest::keyClick(&question, Qt::Key_Escape); }, false},
        {"Return", [](DSAlert &question) { QTest::keyClick(&question, Qt::Key_Return); }, false},
        {"Tab to 放弃修改, then Space",
         [](DSAlert &question) {
             // The keys go to the question's window, to its focused choice once there is one.
             const auto keyTarget = [&question]() -> QWidget * {
                 QWidget *focus = QApplication::focusWidget();
                 return focus && question.isAncestorOf(focus) ? focus : &question;
             };
             const auto focusedChoice = [&keyTarget] {
                 const auto *choice = qobject_cast<QAbstractButton *>(keyTarget());
                 return choice ? choice->text() : QString();
             };
             for (int i = 0; i < 4 && focusedChoice() != QStringLiteral("放弃修改"); ++i)
                 QTest::keyClick(keyTarget(), Qt::Key_Tab);
             ASSERT_EQ(focusedChoice(), QStringLiteral("放弃修改"));
             QTest::keyClick(keyTarget(), Qt::Key_Space);
         },
         true},
    };
    for (const Answer &answer : answers) {
        SCOPED_TRACE(answer.name);
        view->editBanner()->cancelButton()->click();
        QPointer<DSAlert> question = view->discardQuestion();
        ASSERT_TRUE(question);
        EXPECT_EQ(question->text(), QStringLiteral("放弃这次修改？"));
        question->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(question));
        QCoreApplication::processEvents();
        answer.keys(*question);
        QCoreApplication::processEvents();
        EXPECT_TRUE(!question || !question->isVisible());
        EXPECT_EQ(composer->inputEditContext().has_value(), !answer.drops);
        // Dropped, the edit leaves the composer to the new memo that waited.
        EXPECT_EQ(composer->inputText(),
                  answer.drops ? QStringLiteral("QN new\n第二行") : QStringLiteral("old body edited"));
    }
    EXPECT_EQ(onDisk(yesterday, 1)->body, QStringLiteral("changed elsewhere"));
    EXPECT_TRUE(composer->heldSends().isEmpty());
}

// A send that came back while the composer held other typing waits in a row of its own: what
// it is and the first line of its text, why as its tool tip, and "放回输入框", on only while
// the composer is free, reached by Tab where the row stands, its focus ring inside the rows'
// clip. Emptying the composer by hand brings nothing in; a click of the button does, the
// keyboard left in the editor.
TEST_F(ComposerReturnedSendViewTest, AHeldSendWaitsInARowOfItsOwnUntilItIsPutBack)
{
    shownView();
    activate();
    newMemoFailsBesideTyping(QStringLiteral("留住我\n第二行"), QStringLiteral("新写的"));
    ComposerHeldSendsView *held = view->heldSendsView();
    ASSERT_TRUE(held->isVisibleTo(&window));
    ASSERT_EQ(held->rowCount(), 1);
    EXPECT_EQ(held->rowText(0), QStringLiteral("未发送的新 memo：留住我"));
    EXPECT_TRUE(held->rowLabel(0)->parentWidget()->toolTip().startsWith(QStringLiteral("保存失败，草稿已保留：")));
    DSButton *putBack = held->putBackButton(0);
    EXPECT_FALSE(putBack->isEnabled()) << "the composer holds other typing";
    EXPECT_EQ(putBack->focusPolicy(), Qt::TabFocus);

    view->editor()->setFocus(Qt::OtherFocusReason);
    composer->setInputText(QString());
    EXPECT_EQ(held->rowCount(), 1) << "emptied by hand, the composer takes nothing by itself";
    EXPECT_TRUE(composer->inputText().isEmpty());
    ASSERT_TRUE(putBack->isEnabled());

    // It stands where its row does, before the toolbar: Shift+Tab from the toolbar's first
    // control reaches it, a row made after the toolbar as it is.
    QWidget *after = SelfTurningButtons::nextTabStop(*putBack);
    ASSERT_TRUE(after && view->toolbar()->isAncestorOf(after));
    after->setFocus(Qt::TabFocusReason);
    QTest::keyClick(after, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget(), putBack);
    const QWidget *clip = view->rowsArea()->viewport();
    const int ring = int(DSFocusRing::width) + 1;
    const QRect around = QRect(putBack->mapTo(clip, QPoint(0, 0)), putBack->size()).adjusted(-ring, -ring, ring, ring);
    EXPECT_TRUE(clip->rect().contains(around));

    view->editor()->setFocus(Qt::OtherFocusReason);
    QTest::mouseClick(putBack, Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_EQ(QApplication::focusWidget(), view->editor());
    EXPECT_EQ(view->editor()->markdownText(), QStringLiteral("留住我\n第二行"));
    EXPECT_EQ(composer->pendingAttachments(), QStringList{QStringLiteral("gone.png")});
    EXPECT_TRUE(composer->aiError()->startsWith(QStringLiteral("保存失败，草稿已保留：")));
    EXPECT_EQ(held->rowCount(), 0);
    EXPECT_FALSE(held->isVisibleTo(&window));
}

} // namespace
