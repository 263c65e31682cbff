/*
 * Sends key clicks, input-method events and setter calls to a text view in a shown, active window
 * and compares its Markdown text, selection, focus and signals with what is expected. The fixture
 * gives the view the focus before a test body runs, and start() puts down a text and a caret. A
 * signal spy created after start() counts just what the test itself causes.
 */
#include "Editor/TextViews/EditorSelectionStore.h"
#include "Editor/TextViews/QuickInputTextView.h"

#include <QApplication>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

class QuickInputTextViewTest : public ::testing::Test {
protected:
    // The window is shown and made active before the view asks for the focus, and events are
    // processed last, so both have arrived when the test sends keys.
    QuickInputTextViewTest()
    {
        auto *layout = new QVBoxLayout(&window);
        layout->addWidget(view);
        layout->addWidget(neighbour);
        window.resize(400, 300);
        window.show();
        QApplication::setActiveWindow(&window);
        view->setFocus();
        view->setSelectionStore(&store);
        QCoreApplication::processEvents();
    }

    void start(const QString &text, qsizetype caret)
    {
        view->setHostText(text);
        // Set after the text, as the position may lie beyond the end of the old one.
        view->setSelectedRange({caret, 0});
    }

    QWidget window;
    // Made without a parent; the window's layout hands both widgets to the window, which deletes
    // them.
    QuickInputTextView *view = new QuickInputTextView;
    QLineEdit *neighbour = new QLineEdit;
    EditorSelectionStore store;
};

} // namespace

TEST_F(QuickInputTextViewTest, TypingThePlaceholdersLastCharacterRemovesIt)
{
    struct Case {
        const char *before;
        qsizetype caret;
        const char *expected;
        qsizetype expectedCaret;
    };
    // Position 4 is the empty second line: its newline goes with the placeholder, and 4 is then
    // the start of the third line. In the second case the space goes too, which leaves the caret
    // at 1.
    const Case cases[] = {
        {"第一行\n\n第三行", 4, "第一行\n第三行", 4}, // alone on its line: the line goes
        {"看 ", 2, "看", 1}, // inside a line: with the spaces around it
    };
    for (const Case &c : cases) {
        start(QString::fromUtf8(c.before), c.caret);
        QSignalSpy edits(view, &LiveMarkdownTextView::textEdited);
        QTest::keyClicks(view, QStringLiteral("[Image #2]"));
        const QString expected = QString::fromUtf8(c.expected);
        EXPECT_EQ(view->markdownText(), expected) << c.before;
        EXPECT_EQ(view->selectedRange(), (TextRange{c.expectedCaret, 0})) << c.before;
        // The tenth key and the removal it sets off make one report; a separate one for the
        // removal would make eleven.
        ASSERT_EQ(edits.count(), 10) << c.before; // one per keystroke
        EXPECT_EQ(edits.last().at(0).toString(), expected) << c.before;
    }
}

TEST_F(QuickInputTextViewTest, ReportsBoldStateAcrossBoldContentBothEndsIncluded)
{
    start(QStringLiteral("a **bold** b"), 12);
    QSignalSpy states(view, &LiveMarkdownTextView::formatStateChanged);
    // The opening markers fill 2 and 3 and the content 4 to 7, so carets 4 to 8 are bold. Starting
    // from 12 makes the step to 0 a real move, which must signal though bold is off at both
    // places.
    for (qsizetype caret = 0; caret <= 12; ++caret) {
        view->setSelectedRange({caret, 0});
        ASSERT_FALSE(states.isEmpty());
        EXPECT_EQ(states.last().at(0).toBool(), caret >= 4 && caret <= 8) << caret;
        EXPECT_EQ(store.selectedRange, (TextRange{caret, 0}));
    }
    EXPECT_EQ(store.textView, view);
}

TEST_F(QuickInputTextViewTest, HostTextReplacesOnlyWhenItDiffersAndNeverEchoes)
{
    QSignalSpy edits(view, &LiveMarkdownTextView::textEdited);
    view->setHostText(QStringLiteral("早上好 #日记"));
    QTest::keyClicks(view, QStringLiteral("!"));
    ASSERT_EQ(edits.count(), 1);
    EXPECT_EQ(edits.last().at(0).toString(), QStringLiteral("!早上好 #日记"));
    // Replacing the text would add an undo step or clear the history, so an equal count shows the
    // document was left alone.
    const int undoSteps = view->document()->availableUndoSteps();
    view->setHostText(QStringLiteral("!早上好 #日记")); // what the host got back: no change
    EXPECT_EQ(view->document()->availableUndoSteps(), undoSteps);
    view->setTagColors({{QStringLiteral("日记"), QStringLiteral("#FF0000")}});
    view->setHostText(QString()); // the host clears the box after sending
    EXPECT_TRUE(view->markdownText().isEmpty());
    EXPECT_EQ(edits.count(), 1);
}

// Not editable (an AI action's answer awaited), the view keeps the keyboard focus and refuses
// what is typed; a request for the focus waits until it is editable again.
TEST_F(QuickInputTextViewTest, NotEditableKeepsTheFocusAndRefusesWhatIsTyped)
{
    ASSERT_TRUE(view->hasFocus());
    const QString before = view->markdownText();
    view->setEditable(false);
    EXPECT_TRUE(view->hasFocus());
    EXPECT_TRUE(view->isReadOnly());
    QTest::keyClicks(view, QStringLiteral("ab"));
    EXPECT_EQ(view->markdownText(), before);

    view->clearFocus();
    view->requestFocus();
    // Focus requests are carried out by the event loop; without this turn the check below would
    // hold for an editable view too.
    QCoreApplication::processEvents();
    EXPECT_FALSE(view->hasFocus());
    view->setEditable(true);
    view->requestFocus();
    EXPECT_FALSE(view->hasFocus()); // on the next turn of the event loop
    QCoreApplication::processEvents();
    EXPECT_TRUE(view->hasFocus());
}

TEST_F(QuickInputTextViewTest, ComposingTextStaysOutOfTheDocument)
{
    start(QStringLiteral("ab"), 2);
    QSignalSpy edits(view, &LiveMarkdownTextView::textEdited);
    QInputMethodEvent composing(QStringLiteral("ni"), {});
    QCoreApplication::sendEvent(view, &composing);
    EXPECT_EQ(view->markdownText(), QStringLiteral("ab"));
    EXPECT_TRUE(view->isComposing());
    EXPECT_EQ(edits.count(), 0);

    // The empty preedit ends the composition, and the commit string enters at the caret as a
    // single edit.
    QInputMethodEvent commit;
    commit.setCommitString(QStringLiteral("你"));
    QCoreApplication::sendEvent(view, &commit);
    EXPECT_FALSE(view->isComposing());
    EXPECT_EQ(view->markdownText(), QStringLiteral("ab你"));
    EXPECT_EQ(edits.count(), 1);
}

TEST_F(QuickInputTextViewTest, BoldStateFollowsEditsThatOpenOrCloseBold)
{
    start(QStringLiteral("a **b c"), 7);
    QSignalSpy states(view, &LiveMarkdownTextView::formatStateChanged);
    // Goes through 0 first, so that the second call moves the caret and reports a fresh state even
    // if it already stood there.
    const auto boldAt = [&](qsizetype caret) {
        view->setSelectedRange({0, 0});
        view->setSelectedRange({caret, 0});
        return !states.isEmpty() && states.last().at(0).toBool();
    };
    EXPECT_FALSE(boldAt(5));
    // boldAt() left the caret at 5; the closing markers belong at the end, which makes 4 to 7
    // bold.
    view->setSelectedRange({7, 0});
    QTest::keyClicks(view, QStringLiteral("**"));
    EXPECT_TRUE(boldAt(5));
    view->document()->undo();
    EXPECT_FALSE(boldAt(5));
}
