#include "DesignSystem/DSButton.h"
#include "DesignSystem/DSFocusKeeper.h"
#include "DesignSystem/DSPrimaryButtonStyle.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QHash>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <string>

namespace {

// A sheet of every kind of button next to a field, with a shortcut on Return of its own;
// every press is counted.
struct ReturnSheet {
    ReturnSheet()
    {
        auto *column = new QVBoxLayout(&dialog);
        field = new QLineEdit(&dialog);
        column->addWidget(field);
        QObject::connect(field, &QLineEdit::returnPressed, &dialog, [this] { ++fieldReturns; });

        auto *ownReturn = new QPushButton(QStringLiteral("清除"), &dialog);
        DSFocusKeeper::pressOnOwnReturnOnly(*ownReturn);
        auto *noDefault = new QPushButton(QStringLiteral("关闭"), &dialog);
        noDefault->setAutoDefault(false);
        auto *design = new DSButton(std::make_unique<DSPrimaryButtonStyle>(), &dialog);
        design->setText(QStringLiteral("保存"));
        auto *tool = new QToolButton(&dialog);
        tool->setText(QStringLiteral("工具"));
        tool->setFocusPolicy(Qt::StrongFocus);
        check = new QCheckBox(QStringLiteral("选项"), &dialog);
        buttons = {ownReturn, noDefault, design, tool, check};
        for (QAbstractButton *button : std::as_const(buttons)) {
            column->addWidget(button);
            QObject::connect(button, &QAbstractButton::clicked, &dialog, [this, button] { ++presses[button]; });
        }
        for (const QKeySequence &keys :
             {QKeySequence(Qt::Key_Return), QKeySequence(Qt::KeypadModifier | Qt::Key_Enter)}) {
            auto *shortcut = new QShortcut(keys, &dialog);
            QObject::connect(shortcut, &QShortcut::activated, &dialog, [this] { ++shortcuts; });
        }
        dialog.show();
        dialog.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&dialog));
    }

    int pressCount() const
    {
        int all = 0;
        for (const int count : presses)
            all += count;
        return all;
    }

    QDialog dialog;
    QLineEdit *field = nullptr;
    QCheckBox *check = nullptr;
    QList<QAbstractButton *> buttons;
    QHash<QAbstractButton *, int> presses;
    int fieldReturns = 0;
    int shortcuts = 0;
};

} // namespace

// One rule in every sheet: Return (or Enter) presses the focused button, of whatever kind,
// once and before any shortcut of the window; a check box keeps to Space; Return in a field
// presses no button but runs the field's own action.
TEST(DSKeyboardRulesTest, ReturnPressesTheFocusedButtonAndNoOther)
{
    for (const auto &[key, modifiers] : {std::pair{Qt::Key_Return, Qt::KeyboardModifiers()},
                                         std::pair{Qt::Key_Enter, Qt::KeyboardModifiers(Qt::KeypadModifier)}}) {
        ReturnSheet sheet;
        for (QAbstractButton *button : std::as_const(sheet.buttons)) {
            SCOPED_TRACE(button->text().toStdString() + (key == Qt::Key_Enter ? " by Enter" : " by Return"));
            sheet.presses.clear();
            button->setFocus(Qt::TabFocusReason);
            QTest::keyClick(button, key, modifiers);
            const bool pressed = button != sheet.check;
            EXPECT_EQ(sheet.presses.value(button), pressed ? 1 : 0);
            EXPECT_EQ(sheet.pressCount(), pressed ? 1 : 0) << "no other button";
            EXPECT_FALSE(sheet.check->isChecked());
            EXPECT_EQ(sheet.shortcuts, pressed ? 0 : 1) << "the window's shortcut";
            sheet.shortcuts = 0;
        }
        sheet.presses.clear();
        sheet.field->setFocus(Qt::TabFocusReason);
        QTest::keyClick(sheet.field, key, modifiers);
        EXPECT_EQ(sheet.pressCount(), 0) << "Return in the field";
    }
}

// Held down, Return presses the focused button once.
TEST(DSKeyboardRulesTest, AHeldReturnPressesOnce)
{
    ReturnSheet sheet;
    QAbstractButton *button = sheet.buttons.first();
    button->setFocus(Qt::TabFocusReason);
    QTest::keyPress(button, Qt::Key_Return);
    for (int repeat = 0; repeat < 3; ++repeat) {
        QKeyEvent again(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QString(QLatin1Char('\r')), true);
        QApplication::sendEvent(button, &again);
    }
    QTest::keyRelease(button, Qt::Key_Return);
    EXPECT_EQ(sheet.presses.value(button), 1);
}
