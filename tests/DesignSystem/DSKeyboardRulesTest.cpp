#include "DesignSystem/DSAlert.h"
#include "DesignSystem/DSButton.h"
#include "DesignSystem/DSFocusKeeper.h"
#include "DesignSystem/DSPaintedButtons.h"
#include "DesignSystem/DSPrimaryButtonStyle.h"
#include "support/ClickedButtons.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QShortcut>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWindow>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>

#include <string>
#include <utility>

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

// A window with a field and buttons of every kind: in a page that scrolls, which takes the
// focus by a click, and on the window itself, the one that takes none at all as a toolbar's do.
struct ClickWindow {
    ClickWindow()
    {
        auto *column = new QVBoxLayout(&window);
        field = new QLineEdit(&window);
        column->addWidget(field);
        page = new QScrollArea(&window);
        page->setWidgetResizable(true);
        auto *content = new QWidget;
        auto *rows = new QVBoxLayout(content);
        auto *push = new QPushButton(QStringLiteral("继续"), content);
        auto *design = new DSButton(std::make_unique<DSPrimaryButtonStyle>(), content);
        design->setText(QStringLiteral("保存"));
        auto *tool = new QToolButton(content);
        tool->setText(QStringLiteral("工具"));
        tool->setFocusPolicy(Qt::StrongFocus);
        paged = {push, design, tool, new QCheckBox(QStringLiteral("选项"), content),
                 new QRadioButton(QStringLiteral("单选"), content)};
        // Each as wide as it draws, so a click in its middle hits it.
        for (QAbstractButton *button : std::as_const(paged))
            rows->addWidget(button, 0, Qt::AlignLeft);
        rows->addStretch(1);
        page->setWidget(content);
        column->addWidget(page);
        onWindow = new QPushButton(QStringLiteral("完成"), &window);
        column->addWidget(onWindow);
        untaken = new QToolButton(&window);
        untaken->setText(QStringLiteral("加粗"));
        untaken->setFocusPolicy(Qt::NoFocus);
        column->addWidget(untaken);
        window.resize(320, 480);
        window.show();
        window.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
    }

    QList<QAbstractButton *> all() const { return paged + QList<QAbstractButton *>{onWindow, untaken}; }

    QWidget window;
    QLineEdit *field = nullptr;
    QScrollArea *page = nullptr;
    QList<QAbstractButton *> paged;
    QPushButton *onWindow = nullptr;
    QToolButton *untaken = nullptr;
};

// A bar that draws one button over its left half and nothing beside it, and counts the presses
// on its button.
class HalfButtonBar : public QWidget, public DSPaintedButtons {
public:
    int presses = 0;

    QRect button() const { return QRect(0, 0, width() / 2, height()); }
    bool hasButtonAt(const QPoint &point) const override { return button().contains(point); }
    QSize sizeHint() const override { return {200, 30}; }

protected:
    void mousePressEvent(QMouseEvent *event) override
    {
        if (button().contains(event->position().toPoint()))
            ++presses;
    }
};

} // namespace

// A click on a button of any kind presses it once and leaves the keyboard focus in the field
// the user types in, wherever the button stands: in a page that takes the focus by a click
// of its own, or on the window. The letter, blank and Return typed next land in the field.
TEST(DSKeyboardRulesTest, AClickOnAButtonLeavesTheKeysInTheField)
{
    ClickWindow scene;
    int returns = 0;
    QObject::connect(scene.field, &QLineEdit::returnPressed, &scene.window, [&returns] { ++returns; });
    for (QAbstractButton *button : scene.all()) {
        ClickedButtons::check({.what = button->text().toStdString(), .open = [&] {
                                   scene.field->clear();
                                   return std::pair<QAbstractButton *, QWidget *>(button, scene.field);
                               }});
    }
    EXPECT_EQ(returns, int(scene.all().size()));
}

// The click gives up nothing else: Tab still reaches every button that took the focus before,
// Space and Return press the one it reached, and a click beside the buttons focuses the page,
// as it did. Tab passes the page of buttons by for its first button.
TEST(DSKeyboardRulesTest, AClickOnAButtonKeepsTabAndThePageAsTheyWere)
{
    ClickWindow scene;
    for (QAbstractButton *button : scene.all())
        QTest::mouseClick(button, Qt::LeftButton);
    ASSERT_NE(QApplication::focusWidget(), scene.page);

    QTest::mouseClick(scene.page->viewport(), Qt::LeftButton, {}, QPoint(4, scene.page->viewport()->height() - 4));
    EXPECT_EQ(QApplication::focusWidget(), scene.page);

    scene.field->setFocus(Qt::OtherFocusReason);
    for (QAbstractButton *button : scene.paged + QList<QAbstractButton *>{scene.onWindow}) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        ASSERT_EQ(QApplication::focusWidget(), button) << ButtonPress::describe(QApplication::focusWidget());
        for (const Qt::Key key : {Qt::Key_Space, Qt::Key_Return}) {
            QSignalSpy pressed(button, &QAbstractButton::clicked);
            QTest::keyClick(button, key);
            const bool takesReturn = !qobject_cast<QCheckBox *>(button) && !qobject_cast<QRadioButton *>(button);
            EXPECT_EQ(pressed.count(), key == Qt::Key_Space || takesReturn ? 1 : 0) << button->text().toStdString();
        }
    }
}

// A button a widget draws itself is a button to the rule where it is drawn: a click on it
// leaves the keys in the field, while a click beside it focuses the page around it as before.
TEST(DSKeyboardRulesTest, AButtonAWidgetDrawsIsAButtonWhereItIsDrawn)
{
    auto *bar = new HalfButtonBar;
    ClickedButtons::FieldAbovePage scene(bar);
    ClickedButtons::check({.what = "the drawn button", .open = [&] {
                               return ClickedButtons::Target(
                                   bar, scene.field, [bar] { return bar->presses; }, bar->button().center());
                           }});

    QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(bar->width() * 3 / 4, bar->height() / 2));
    EXPECT_TRUE(qobject_cast<QScrollArea *>(QApplication::focusWidget())) << "the page";
    EXPECT_EQ(bar->presses, 1);
}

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

namespace {

// Stops of every kind in one window: a field; a page that scrolls a button and a field; a
// page that scrolls only text; a button hidden with the focus, whose holder stands in its
// place; a last button.
struct StopsWindow {
    StopsWindow()
    {
        auto *column = new QVBoxLayout(&window);
        first = new QLineEdit(&window);
        column->addWidget(first);
        controls = page(column);
        button = new QPushButton(QStringLiteral("继续"), controls->widget());
        field = new QLineEdit(controls->widget());
        for (QWidget *each : std::initializer_list<QWidget *>{button, field})
            controls->widget()->layout()->addWidget(each);
        text = page(column);
        text->widget()->layout()->addWidget(new QLabel(QStringLiteral("只有文字"), text->widget()));
        going = new QPushButton(QStringLiteral("开始"), &window);
        column->addWidget(going);
        last = new QPushButton(QStringLiteral("完成"), &window);
        column->addWidget(last);
        window.show();
        window.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
    }

    QScrollArea *page(QVBoxLayout *column)
    {
        auto *made = new QScrollArea(&window);
        made->setWidgetResizable(true);
        auto *content = new QWidget;
        new QVBoxLayout(content);
        made->setWidget(content);
        column->addWidget(made);
        return made;
    }

    // The holder in the place of a button hidden with the focus.
    QWidget *holder()
    {
        going->setFocus(Qt::TabFocusReason);
        going->hide();
        return QApplication::focusWidget();
    }

    QWidget window;
    QLineEdit *first = nullptr;
    QScrollArea *controls = nullptr;
    QPushButton *button = nullptr;
    QLineEdit *field = nullptr;
    QScrollArea *text = nullptr;
    QPushButton *going = nullptr;
    QPushButton *last = nullptr;
};

} // namespace

// A page that scrolls controls is no Tab stop: Tab and Shift+Tab go from the field before it
// to its first control and back. A page of text alone stays one, so the keys can scroll it.
// Ctrl+Tab and Ctrl+Shift+Tab go on from every stop as Tab and Shift+Tab do, also from the
// page of controls a click focused and from a holder of the focus.
TEST(DSKeyboardRulesTest, APageOfControlsIsNoStopAndCtrlTabGoesOnFromEveryStop)
{
    const auto focusAfter = [](QWidget *from, Qt::Key key, Qt::KeyboardModifiers modifiers) {
        from->setFocus(Qt::MouseFocusReason);
        QTest::keyClick(from, key, modifiers);
        return QApplication::focusWidget();
    };
    {
        StopsWindow scene;
        EXPECT_EQ(focusAfter(scene.first, Qt::Key_Tab, {}), scene.button);
        EXPECT_EQ(focusAfter(scene.button, Qt::Key_Backtab, Qt::ShiftModifier), scene.first);
        EXPECT_EQ(focusAfter(scene.field, Qt::Key_Tab, {}), scene.text);
        EXPECT_EQ(focusAfter(scene.text, Qt::Key_Backtab, Qt::ShiftModifier), scene.field);
    }
    const struct {
        const char *what;
        std::function<QWidget *(StopsWindow &)> from;
        std::function<QWidget *(StopsWindow &)> forward;
        std::function<QWidget *(StopsWindow &)> back;
    } stops[] = {
        {"the field", [](StopsWindow &s) { return s.first; }, [](StopsWindow &s) { return s.button; },
         [](StopsWindow &s) { return s.last; }},
        {"a button", [](StopsWindow &s) { return s.button; }, [](StopsWindow &s) { return s.field; },
         [](StopsWindow &s) { return s.first; }},
        {"the page of text", [](StopsWindow &s) { return s.text; }, [](StopsWindow &s) { return s.going; },
         [](StopsWindow &s) { return s.field; }},
        {"the page of controls, clicked", [](StopsWindow &s) { return s.controls; },
         [](StopsWindow &s) { return s.button; }, [](StopsWindow &s) { return s.first; }},
        {"the holder of a hidden button", [](StopsWindow &s) { return s.holder(); },
         [](StopsWindow &s) { return s.last; }, [](StopsWindow &s) { return s.text; }},
        {"the last button", [](StopsWindow &s) { return s.last; }, [](StopsWindow &s) { return s.first; },
         [](StopsWindow &s) { return s.going; }},
    };
    for (const auto &stop : stops) {
        for (const bool forward : {true, false}) {
            SCOPED_TRACE(std::string(stop.what) + (forward ? ", Ctrl+Tab" : ", Ctrl+Shift+Tab"));
            StopsWindow scene;
            QWidget *from = stop.from(scene);
            const Qt::Key key = forward ? Qt::Key_Tab : Qt::Key_Backtab;
            const Qt::KeyboardModifiers modifiers = forward ? Qt::ControlModifier : Qt::ControlModifier | Qt::ShiftModifier;
            from->setFocus(Qt::MouseFocusReason);
            QTest::keyClick(from, key, modifiers);
            EXPECT_EQ(QApplication::focusWidget(), (forward ? stop.forward : stop.back)(scene))
                << ButtonPress::describe(QApplication::focusWidget());
        }
    }
}

namespace {

// A window with a field, and a sheet with a field of its own opened over it, window-modal as
// every sheet of the application is; an alert may open over either.
struct BlockedWindow {
    BlockedWindow()
    {
        (new QVBoxLayout(&window))->addWidget(new QLineEdit(&window));
        window.resize(480, 360);
        window.show();
        window.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
        sheet = new QDialog(&window);
        sheetField = new QLineEdit(sheet);
        (new QVBoxLayout(sheet))->addWidget(sheetField);
    }

    void open(QDialog &modal)
    {
        modal.open();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&modal));
    }

    DSAlert *openAlert(QWidget &over)
    {
        auto *alert = new DSAlert(QStringLiteral("删除这条笔记？"), QString(), &over);
        alert->addChoice(QStringLiteral("删除"), QMessageBox::DestructiveRole);
        alert->addChoice(QStringLiteral("取消"), QMessageBox::RejectRole);
        open(*alert);
        return alert;
    }

    QWidget window;
    QDialog *sheet = nullptr;
    QLineEdit *sheetField = nullptr;
};

} // namespace

// Under a window manager a click on a window that a sheet or an alert blocks makes it the
// active window, though it takes no key. The keyboard goes back at once to what blocks it, the
// alert on top when one is open over the sheet, so typing lands there and Escape closes it.
TEST(DSKeyboardRulesTest, AClickOnABlockedWindowGivesTheKeysBackToTheSheetOrAlertOverIt)
{
    // The window clicked becomes the active window first, as the window manager makes it.
    const auto click = [](QWidget &clicked) {
        QSignalSpy activated(qApp, &QGuiApplication::focusWindowChanged);
        clicked.activateWindow();
        EXPECT_TRUE(QTest::qWaitFor([&] {
            return std::any_of(activated.cbegin(), activated.cend(), [&](const QList<QVariant> &arguments) {
                return arguments.value(0).value<QWindow *>() == clicked.windowHandle();
            });
        }));
    };
    // Where the window system sends what is typed.
    const auto type = [](Qt::Key key) { QTest::keyClick(QGuiApplication::focusWindow(), key); };
    const auto keysWith = [](QWidget &blocker) {
        return QTest::qWaitFor([&] { return QApplication::activeWindow() == &blocker; })
            && QGuiApplication::focusWindow() == blocker.windowHandle();
    };

    {
        SCOPED_TRACE("a sheet");
        BlockedWindow scene;
        scene.open(*scene.sheet);
        scene.sheetField->setFocus();
        click(scene.window);
        EXPECT_TRUE(keysWith(*scene.sheet));
        EXPECT_EQ(QApplication::focusWidget(), scene.sheetField);
        type(Qt::Key_A);
        EXPECT_EQ(scene.sheetField->text(), QStringLiteral("a"));
        type(Qt::Key_Escape);
        EXPECT_FALSE(scene.sheet->isVisible());
    }
    const struct {
        const char *what;
        bool overSheet;
    } alerts[] = {{"an alert over the window", false}, {"an alert over a sheet", true}};
    for (const auto &alertCase : alerts) {
        SCOPED_TRACE(alertCase.what);
        BlockedWindow scene;
        if (alertCase.overSheet)
            scene.open(*scene.sheet);
        DSAlert *alert = scene.openAlert(alertCase.overSheet ? static_cast<QWidget &>(*scene.sheet) : scene.window);
        QList<QWidget *> blocked{&scene.window};
        if (alertCase.overSheet)
            blocked.append(scene.sheet);
        for (QWidget *clicked : std::as_const(blocked)) {
            click(*clicked);
            EXPECT_TRUE(keysWith(*alert));
        }
        QSignalSpy finished(alert, &QDialog::finished);
        type(Qt::Key_Escape);
        EXPECT_EQ(finished.size(), 1);
        EXPECT_EQ(scene.sheet->isVisible(), alertCase.overSheet);
    }
}
