#pragma once

#include "support/ButtonPress.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QScrollArea>
#include <QTest>
#include <QTextCursor>
#include <QTextEdit>
#include <QVBoxLayout>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <string>
#include <utility>

// The one check of a button clicked while the user types in a field: the click presses it
// once and leaves the keyboard focus in the field, so the letter, the blank and the Return
// typed next all land there, and none of them presses the button again.
namespace ClickedButtons {

// Counts what `sender` sends by `signal` from now on.
template <typename Sender, typename Signal>
std::function<int()> counting(Sender *sender, Signal signal)
{
    auto count = std::make_shared<int>(0);
    QObject::connect(sender, signal, sender, [count] { ++*count; });
    return [count] { return *count; };
}

// What is clicked and where the user types.
struct Target {
    // A button widget: its presses are counted as they go down, as a button may go with what
    // its click removes.
    Target(const std::pair<QAbstractButton *, QWidget *> &clicked)
        : widget(clicked.first), field(clicked.second),
          acted(clicked.first ? counting(clicked.first, &QAbstractButton::pressed) : std::function<int()>())
    {
    }
    // A widget that acts on a click at `at` (its middle when none), a button it draws there
    // or the whole of it; `acted` counts what the click does.
    Target(QWidget *clickedWidget, QWidget *typedField, std::function<int()> counter,
           std::optional<QPoint> clickedAt = std::nullopt)
        : widget(clickedWidget), field(typedField), acted(std::move(counter)), at(clickedAt)
    {
    }

    QWidget *widget;
    // A line or a text editor.
    QWidget *field;
    std::function<int()> acted;
    std::optional<QPoint> at;
};

struct Row {
    std::string what;
    // Builds the screen afresh, shown in an active window; returns what is clicked and the
    // field the user types in.
    std::function<Target()> open;
    // Runs what the click started to its end (a request answered), if anything.
    std::function<void()> settle{};
};

// A field above a page that scrolls and takes the focus by a click, as the feed and the
// sidebar do, in an active window: what is put on the page is clicked while the user types in
// the field.
struct FieldAbovePage {
    explicit FieldAbovePage(QWidget *content)
    {
        auto *column = new QVBoxLayout(&window);
        field = new QLineEdit(&window);
        column->addWidget(field);
        auto *page = new QScrollArea(&window);
        page->setWidgetResizable(true);
        auto *holder = new QWidget;
        auto *rows = new QVBoxLayout(holder);
        rows->addWidget(content);
        rows->addStretch(1);
        page->setWidget(holder);
        column->addWidget(page);
        window.resize(520, 480);
        window.show();
        window.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
    }

    QWidget window;
    QLineEdit *field = nullptr;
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
    const Target target = row.open();
    ASSERT_TRUE(target.widget && target.field && target.widget->isVisible() && target.widget->isEnabled());
    const QPointer<QWidget> field = target.field;
    QPointer<QWidget> window = field->window();
    typingAtTheEnd(*field);
    ASSERT_EQ(QApplication::focusWidget(), field.data());

    QTest::mouseClick(target.widget, Qt::LeftButton, {}, target.at.value_or(target.widget->rect().center()));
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
        if (key == Qt::Key_Space) {
            EXPECT_EQ(textOf(*field), typed);
        }
    }
    EXPECT_EQ(landed.keys, 3) << "the letter, the blank and Return reach the field";
    EXPECT_EQ(target.acted(), 1) << "the click presses the button, the keys do not";
}

} // namespace ClickedButtons
