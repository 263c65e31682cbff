#include "DesignSystem/DSButton.h"
#include "Editor/Focus/FocusEditorPane.h"
#include "Editor/Focus/FocusEditorToolbar.h"
#include "Editor/Focus/FocusMemoEditorDialog.h"
#include "Editor/TextViews/FocusTextView.h"
#include "Editor/TextViews/QuickInputTextView.h"
#include "Window/WindowEndToEndFixture.h"
#include "support/ButtonPress.h"

#include <QPushButton>
#include <QScrollArea>
#include <QTextEdit>

#include <algorithm>
#include <functional>

namespace {

using EditorTabEndToEndTest = WindowEndToEndTest;

// A page that scrolls controls the user can reach.
bool scrollsControls(const QWidget *widget)
{
    if (!qobject_cast<const QScrollArea *>(widget))
        return false;
    const QList<QWidget *> inside = widget->findChildren<QWidget *>();
    return std::any_of(inside.cbegin(), inside.cend(),
                       [](const QWidget *child) { return child->isVisible() && ButtonPress::takesKeys(child); });
}

// Tab indents in the composer and in the focus editor; Ctrl+Tab and Ctrl+Shift+Tab lead out
// of them to the stop Tab and Shift+Tab would reach from there (never a page around controls,
// whose ring shows nothing the keys act on), the text as it was, and go on from that stop.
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
    } ways[] = {{"Ctrl+Tab", Qt::Key_Tab, Qt::ControlModifier},
                {"Ctrl+Shift+Tab", Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier}};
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
            // A stop that shows what the keys act on: no page around the editor or around
            // controls, whose ring shows nothing the keys reach.
            EXPECT_FALSE(reached->isAncestorOf(view)) << ButtonPress::describe(reached);
            EXPECT_FALSE(scrollsControls(reached)) << ButtonPress::describe(reached);
            // Ctrl+Tab and Ctrl+Shift+Tab go on from there.
            for (const bool forward : {true, false}) {
                reached->setFocus(Qt::TabFocusReason);
                QTest::keyClick(reached, forward ? Qt::Key_Tab : Qt::Key_Backtab,
                                forward ? Qt::ControlModifier : Qt::ControlModifier | Qt::ShiftModifier);
                EXPECT_NE(QApplication::focusWidget(), reached) << (forward ? "Ctrl+Tab" : "Ctrl+Shift+Tab");
                EXPECT_EQ(QApplication::focusWidget()->window(), view->window());
            }
            // The control after the editor: Shift+Tab leads back to it, with Ctrl or not. (Before
            // the composer lies the feed's list, where Tab goes on into its rows.)
            if (way.key != Qt::Key_Tab)
                continue;
            for (const Qt::KeyboardModifiers ctrl : {Qt::KeyboardModifiers(), Qt::KeyboardModifiers(Qt::ControlModifier)}) {
                reached->setFocus(Qt::TabFocusReason);
                QTest::keyClick(reached, Qt::Key_Backtab, ctrl | Qt::ShiftModifier);
                EXPECT_EQ(QApplication::focusWidget(), view) << (ctrl ? "with Ctrl" : "without Ctrl");
            }
        }
    }
}

} // namespace
