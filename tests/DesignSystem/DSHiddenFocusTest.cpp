#include "support/ButtonPress.h"

#include <QApplication>
#include <QDialog>
#include <QHash>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTest>
#include <QVBoxLayout>
#include <functional>
#include <gtest/gtest.h>
#include <string>

namespace {

// A sheet whose parts hide and give way as views do: a field; a box holding a field and a
// button; the sheet's default button right after it; a stack of two pages, the first a page
// that scrolls a field, the second one that opens on a button; a last field. Every button
// counts its presses.
class HidingSheet {
public:
    HidingSheet()
    {
        auto *column = new QVBoxLayout(&dialog);
        before = field(&dialog, column);
        box = new QWidget(&dialog);
        auto *boxColumn = new QVBoxLayout(box);
        inner = field(box, boxColumn);
        innerButton = button(QStringLiteral("框内"), box, boxColumn);
        column->addWidget(box);
        next = button(QStringLiteral("版本更新"), &dialog, column);
        next->setDefault(true);

        stack = new QStackedWidget(&dialog);
        scrolled = new QScrollArea;
        scrolled->setWidgetResizable(true);
        auto *content = new QWidget;
        auto *contentColumn = new QVBoxLayout(content);
        onFirstPage = field(content, contentColumn);
        scrolled->setWidget(content);
        stack->addWidget(scrolled);
        secondPage = new QWidget;
        auto *secondColumn = new QVBoxLayout(secondPage);
        onSecondPage = button(QStringLiteral("按日期范围删除"), secondPage, secondColumn);
        field(secondPage, secondColumn);
        stack->addWidget(secondPage);
        column->addWidget(stack);
        after = field(&dialog, column);
        dialog.show();
        dialog.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&dialog));
    }

    QLineEdit *field(QWidget *parent, QVBoxLayout *column)
    {
        auto *made = new QLineEdit(parent);
        column->addWidget(made);
        fields.append(made);
        return made;
    }

    QPushButton *button(const QString &text, QWidget *parent, QVBoxLayout *column)
    {
        auto *made = new QPushButton(text, parent);
        column->addWidget(made);
        QObject::connect(made, &QAbstractButton::clicked, &dialog, [this, made] { ++presses[made]; });
        return made;
    }

    // The texts of every field, the presses of every button, and whether the sheet is open.
    std::string state() const
    {
        QString all;
        for (const QLineEdit *each : fields)
            all += each->text() + QLatin1Char('|');
        for (auto press = presses.cbegin(); press != presses.cend(); ++press)
            all += press.key()->text() + QString::number(press.value());
        return (all + (dialog.isVisible() ? QStringLiteral("open") : QStringLiteral("closed"))).toStdString();
    }

    QDialog dialog;
    QList<QLineEdit *> fields;
    QHash<const QAbstractButton *, int> presses;
    QLineEdit *before = nullptr;
    QWidget *box = nullptr;
    QLineEdit *inner = nullptr;
    QPushButton *innerButton = nullptr;
    QPushButton *next = nullptr;
    QStackedWidget *stack = nullptr;
    QScrollArea *scrolled = nullptr;
    QLineEdit *onFirstPage = nullptr;
    QWidget *secondPage = nullptr;
    QPushButton *onSecondPage = nullptr;
    QLineEdit *after = nullptr;
};

} // namespace

// A widget hidden with the focus in it (by a plain hide, itself or the box around it), and a
// page a stack replaces with the focus in it or on itself, leave the focus on nothing that
// takes a key: the letter, Space and Return typed next change no field, press no button (the
// sheet's default neither) and close nothing. Tab goes on from the place of what hid, or
// into the page shown.
TEST(DSHiddenFocusTest, WhatHidesWithTheFocusHandsItToNoControl)
{
    const struct {
        const char *what;
        std::function<QWidget *(HidingSheet &)> focus;
        std::function<void(HidingSheet &)> change;
        // Where Tab goes next.
        std::function<QWidget *(HidingSheet &)> tabTo;
    } cases[] = {
        {"the box hidden with the caret in its field", [](HidingSheet &s) { return s.inner; },
         [](HidingSheet &s) { s.box->hide(); }, [](HidingSheet &s) { return s.next; }},
        {"the box hidden with its button reached by Tab", [](HidingSheet &s) { return s.innerButton; },
         [](HidingSheet &s) { s.box->hide(); }, [](HidingSheet &s) { return s.next; }},
        {"the field hidden itself", [](HidingSheet &s) { return s.inner; }, [](HidingSheet &s) { s.inner->hide(); },
         [](HidingSheet &s) { return s.innerButton; }},
        {"the stack's page replaced with the caret in it", [](HidingSheet &s) { return s.onFirstPage; },
         [](HidingSheet &s) { s.stack->setCurrentWidget(s.secondPage); },
         [](HidingSheet &s) { return s.onSecondPage; }},
        {"the stack's page replaced while a click focused the page", [](HidingSheet &s) { return s.scrolled; },
         [](HidingSheet &s) { s.stack->setCurrentWidget(s.secondPage); },
         [](HidingSheet &s) { return s.onSecondPage; }},
    };
    for (const auto &change : cases) {
        SCOPED_TRACE(change.what);
        HidingSheet sheet;
        change.focus(sheet)->setFocus(Qt::MouseFocusReason);
        const std::string state = sheet.state();
        change.change(sheet);
        QWidget *focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        EXPECT_FALSE(ButtonPress::takesKeys(focus)) << ButtonPress::describe(focus);
        EXPECT_TRUE(focus->isVisible());
        for (const Qt::Key key : {Qt::Key_W, Qt::Key_Space, Qt::Key_Return})
            QTest::keyClick(QApplication::focusWidget(), key);
        EXPECT_EQ(sheet.state(), state);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), change.tabTo(sheet))
            << ButtonPress::describe(QApplication::focusWidget());
    }
}

// The rule leaves alone a hide that holds no focus, and a sheet closed with the focus in a
// field, which has it back when the sheet opens again.
TEST(DSHiddenFocusTest, AHideWithoutTheFocusAndAClosedSheetKeepItWhereItWas)
{
    HidingSheet sheet;
    sheet.before->setFocus(Qt::MouseFocusReason);
    sheet.box->hide();
    sheet.stack->setCurrentWidget(sheet.secondPage);
    EXPECT_EQ(QApplication::focusWidget(), sheet.before);

    sheet.after->setFocus(Qt::MouseFocusReason);
    sheet.dialog.hide();
    EXPECT_EQ(sheet.dialog.focusWidget(), sheet.after) << "the sheet's own focus, which it opens on again";
    sheet.dialog.show();
    EXPECT_EQ(sheet.dialog.focusWidget(), sheet.after);
}

// A page a stack swaps out and in again at once (its content changing under the user) keeps
// the focus on its control; shown again later, after the focus rested on the other page, it
// gives it to no control.
TEST(DSHiddenFocusTest, APageSwappedOutAndInAtOnceKeepsItsFocus)
{
    HidingSheet sheet;
    sheet.stack->setCurrentWidget(sheet.secondPage);
    sheet.onSecondPage->setFocus(Qt::TabFocusReason);
    sheet.stack->setCurrentWidget(sheet.scrolled);
    sheet.stack->setCurrentWidget(sheet.secondPage);
    EXPECT_EQ(QApplication::focusWidget(), sheet.onSecondPage);

    sheet.stack->setCurrentWidget(sheet.scrolled);
    QCoreApplication::processEvents();
    sheet.stack->setCurrentWidget(sheet.secondPage);
    EXPECT_FALSE(ButtonPress::takesKeys(QApplication::focusWidget()))
        << ButtonPress::describe(QApplication::focusWidget());
}
