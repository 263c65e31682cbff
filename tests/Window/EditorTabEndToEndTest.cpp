#include "DesignSystem/DSButton.h"
#include "Editor/Focus/FocusEditorPane.h"
#include "Editor/Focus/FocusEditorToolbar.h"
#include "Editor/Focus/FocusMemoEditorDialog.h"
#include "Editor/TextViews/FocusTextView.h"
#include "Editor/TextViews/QuickInputTextView.h"
#include "Window/WindowEndToEndFixture.h"

#include <QPushButton>
#include <QTextEdit>

#include <functional>

namespace {

using EditorTabEndToEndTest = WindowEndToEndTest;

// Tab indents in the composer and in the focus editor; Ctrl+Tab and Ctrl+Shift+Tab lead out
// of them to the stop Tab and Shift+Tab would reach from there, the text as it was.
TEST_F(EditorTabEndToEndTest, CtrlTabLeavesBothEditorsForTheNextOrPreviousStop)
{
    StorageTestKit::put(root, today, StorageTestKit::memo(1, QStringLiteral("卡片")));
    ASSERT_NO_FATAL_FAILURE(showWindow());
    MemoCardView *card = nullptr;
    waitUntil([&] { return (card = onlyCard()) != nullptr; }, "the memo's card");
    ASSERT_NE(card, nullptr);
    const auto composer = [this]() -> QTextEdit * { return window().findChild<QuickInputTextView *>(); };
    const auto focusEditor = [&]() -> QTextEdit * {
        QTest::mouseDClick(card, Qt::LeftButton, {}, QPoint(card->width() / 2, 12));
        FocusMemoEditorDialog *dialog = nullptr;
        waitUntil([&] { return (dialog = window().findChild<FocusMemoEditorDialog *>()) && dialog->isVisible(); },
                  "the focus editor");
        if (!dialog)
            return nullptr;
        // It opens on the preview; its button turns to the text.
        dialog->toolbar()->previewButton()->click();
        return dialog->pane()->textView();
    };
    const struct {
        const char *editor;
        std::function<QTextEdit *()> open;
    } editors[] = {{"the composer", composer}, {"the focus editor", focusEditor}};
    const struct {
        const char *what;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        Qt::Key back;
    } ways[] = {{"Ctrl+Tab", Qt::Key_Tab, Qt::ControlModifier, Qt::Key_Backtab},
                {"Ctrl+Shift+Tab", Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_Tab}};
    for (const auto &editor : editors) {
        QTextEdit *view = editor.open();
        ASSERT_NE(view, nullptr) << editor.editor;
        view->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(view->window()));
        view->setFocus(Qt::OtherFocusReason);
        view->moveCursor(QTextCursor::End);
        QTest::keyClick(view, Qt::Key_Tab);
        const QString text = view->toPlainText();
        ASSERT_TRUE(text.startsWith(QStringLiteral("    "))) << editor.editor << ": Tab indents";
        for (const auto &way : ways) {
            SCOPED_TRACE(std::string(editor.editor) + ", " + way.what);
            view->setFocus(Qt::OtherFocusReason);
            QTest::keyClick(view, way.key, way.modifiers);
            QWidget *reached = QApplication::focusWidget();
            ASSERT_NE(reached, view);
            ASSERT_NE(reached, nullptr);
            EXPECT_EQ(reached->window(), view->window());
            EXPECT_EQ(view->toPlainText(), text);
            // The stop next to the editor: the opposite Tab leads back to it.
            QTest::keyClick(reached, way.back, way.back == Qt::Key_Backtab ? Qt::ShiftModifier : Qt::NoModifier);
            EXPECT_EQ(QApplication::focusWidget(), view);
        }
    }
}

} // namespace
