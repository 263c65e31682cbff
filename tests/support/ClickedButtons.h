#pragma once

#include "support/ButtonPress.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <QTextCursor>
#include <QTextEdit>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <utility>

// The one check of a button clicked while the user types in a field: the click presses it
// once and leaves the keyboard focus in the field, so the letter, the blank and the Return
// typed next all land there, and none of them presses the button again.
namespace ClickedButtons {

struct Row {
    std::string what;
    // Builds the screen afresh, shown in an active window; returns the button and the field
    // the user types in (a line or a text editor).
    std::function<std::pair<QAbstractButton *, QWidget *>()> open;
    // Runs what the click started to its end (a request answered), if anything.
    std::function<void()> settle{};
};

inline QString textOf(const QWidget &field)
{
    if (const auto *line = qobject_cast<const QLineEdit *>(&field))
        return line->text();
    if (const auto *editor = qobject_cast<const QTextEdit *>(&field))
        return editor->toPlainText();
    ADD_FAILURE() << "no field: " << ButtonPress::describe(&field);
    return {};
}

// The field's text with `typed` typed at its caret, over what is selected.
inline QString typedAtCaret(const QWidget &field, const QString &typed)
{
    QString text = textOf(field);
    if (const auto *line = qobject_cast<const QLineEdit *>(&field)) {
        const bool selected = line->hasSelectedText();
        return text.replace(selected ? line->selectionStart() : line->cursorPosition(),
                            selected ? line->selectionLength() : 0, typed);
    }
    if (const auto *editor = qobject_cast<const QTextEdit *>(&field)) {
        const QTextCursor caret = editor->textCursor();
        return text.replace(caret.selectionStart(), caret.selectionEnd() - caret.selectionStart(), typed);
    }
    return text;
}

// Counts the keys a widget is handed.
class KeyCount : public QObject {
public:
    explicit KeyCount(QWidget &watched) { watched.installEventFilter(this); }
    int keys = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress)
            ++keys;
        return false;
    }
};

// The user was typing at the end of the field's text.
inline void typingAtTheEnd(QWidget &field)
{
    field.setFocus(Qt::OtherFocusReason);
    if (auto *line = qobject_cast<QLineEdit *>(&field))
        line->end(false);
    else if (auto *editor = qobject_cast<QTextEdit *>(&field))
        editor->moveCursor(QTextCursor::End);
}

inline void check(const Row &row)
{
    SCOPED_TRACE(row.what);
    const auto [button, opened] = row.open();
    ASSERT_TRUE(button && opened && button->isVisible() && button->isEnabled());
    const QPointer<QWidget> field = opened;
    QPointer<QWidget> window = field->window();
    typingAtTheEnd(*field);
    ASSERT_EQ(QApplication::focusWidget(), field.data());
    int presses = 0;
    QObject counting;
    // Counted as it goes down: a button may go with what its click removes.
    QObject::connect(button, &QAbstractButton::pressed, &counting, [&presses] { ++presses; });

    QTest::mouseClick(button, Qt::LeftButton);
    if (row.settle)
        row.settle();
    ASSERT_TRUE(field);
    EXPECT_EQ(QApplication::focusWidget(), field.data()) << ButtonPress::describe(QApplication::focusWidget());
    // What the click did to the text (a bold pair around the caret) stays; the keys add to it.
    const QString typed = typedAtCaret(*field, QStringLiteral("a "));
    KeyCount landed(*field);
    for (const Qt::Key key : {Qt::Key_A, Qt::Key_Space, Qt::Key_Return}) {
        QWidget *typedOn = QApplication::focusWidget();
        QTest::keyClick(typedOn ? typedOn : window.data(), key);
        if (key == Qt::Key_Space)
            EXPECT_EQ(textOf(*field), typed);
    }
    EXPECT_EQ(landed.keys, 3) << "the letter, the blank and Return reach the field";
    EXPECT_EQ(presses, 1) << "the click presses the button, the keys do not";
}

} // namespace ClickedButtons
