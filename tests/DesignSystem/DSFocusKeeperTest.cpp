#include "DesignSystem/DSFocusKeeper.h"
#include "DesignSystem/DSButton.h"
#include "DesignSystem/DSPrimaryButtonStyle.h"
#include "support/SelfTurningButtons.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>
#include <memory>

namespace {

// A sheet of plain parts: a field, then a page that scrolls, holding a row with the button
// whose work the test holds, a field right after it, and a hidden row with the button a
// finished work offers next. Every button counts its presses.
class FocusSheet {
public:
    explicit FocusSheet(bool designButton)
    {
        auto *column = new QVBoxLayout(&dialog);
        before = new QLineEdit(&dialog);
        before->setPlaceholderText(QStringLiteral("before"));
        column->addWidget(before);
        page = new QScrollArea(&dialog);
        page->setWidgetResizable(true);
        page->setFixedHeight(120);
        auto *content = new QWidget;
        rows = new QVBoxLayout(content);
        rows->addSpacing(200);
        row = new QWidget(content);
        auto *rowLayout = new QHBoxLayout(row);
        button = designButton
            ? static_cast<QAbstractButton *>(new DSButton(std::make_unique<DSPrimaryButtonStyle>(), row))
            : pushButton(row);
        button->setText(QStringLiteral("开始"));
        button->setObjectName(QStringLiteral("work"));
        rowLayout->addWidget(button);
        rows->addWidget(row);
        after = new QLineEdit(content);
        after->setPlaceholderText(QStringLiteral("after"));
        rows->addWidget(after);
        offered = new QWidget(content);
        auto *offeredLayout = new QHBoxLayout(offered);
        install = pushButton(offered);
        install->setText(QStringLiteral("安装"));
        offeredLayout->addWidget(install);
        offered->hide();
        rows->addWidget(offered);
        rows->addSpacing(200);
        page->setWidget(content);
        column->addWidget(page);
        for (QAbstractButton *counted : std::initializer_list<QAbstractButton *>{button, install})
            QObject::connect(counted, &QAbstractButton::clicked, &dialog, [this, counted] { ++presses[counted]; });
        dialog.show();
        dialog.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&dialog));
    }

    static QPushButton *pushButton(QWidget *parent)
    {
        auto *made = new QPushButton(parent);
        DSFocusKeeper::pressOnOwnReturnOnly(*made);
        return made;
    }

    // A row built anew in place of the button's row, its button on or off; the old one goes.
    void rebuildRow(bool on)
    {
        auto *fresh = new QWidget(row->parentWidget());
        auto *layout = new QHBoxLayout(fresh);
        QPushButton *again = pushButton(fresh);
        again->setObjectName(QStringLiteral("work"));
        again->setEnabled(on);
        layout->addWidget(again);
        rows->insertWidget(rows->indexOf(row), fresh);
        fresh->show();
        DSFocusKeeper::replace(*row, *fresh);
        row->hide();
        row->deleteLater();
        row = fresh;
        rebuilt = again;
    }

    std::string state() const
    {
        return (before->text() + QLatin1Char('|') + after->text() + QLatin1Char('|')
                + QString::number(presses.value(button)) + QLatin1Char('|') + QString::number(presses.value(install))
                + QLatin1Char('|') + QString::number(presses.value(rebuilt)))
            .toStdString();
    }

    QDialog dialog;
    QLineEdit *before = nullptr;
    QScrollArea *page = nullptr;
    QVBoxLayout *rows = nullptr;
    QWidget *row = nullptr;
    QAbstractButton *button = nullptr;
    QLineEdit *after = nullptr;
    QWidget *offered = nullptr;
    QPushButton *install = nullptr;
    QPointer<QPushButton> rebuilt;
    QHash<const QAbstractButton *, int> presses;
};

// Every way a control turns itself off, hides or gives way while its work runs, pressed by
// mouse, Space and Return: the keys typed meanwhile go nowhere, the page stays, Tab goes on
// from the button's place, and the focus is back on the button when it is on again (on its
// new self in a rebuilt row, in its place when it gave way to another button). Return in the
// sheet's fields presses none of its buttons.
TEST(DSFocusKeeperTest, AButtonThatTurnsItselfOffKeepsTheFocusInItsPlace)
{
    using SelfTurningButtons::Row;
    std::unique_ptr<FocusSheet> sheet;
    const auto opening = [&sheet](bool designButton, std::function<void(FocusSheet &)> onPress) {
        return [&sheet, designButton, onPress] {
            sheet.reset();
            sheet = std::make_unique<FocusSheet>(designButton);
            QObject::connect(sheet->button, &QAbstractButton::clicked, &sheet->dialog,
                             [&sheet, onPress] { onPress(*sheet); });
            return sheet->button;
        };
    };
    const auto turn = [&sheet](std::function<void(FocusSheet &)> change) {
        return [&sheet, change] { change(*sheet); };
    };
    const Row rows[] = {
        {.what = "a push button off while its work runs",
         .open = opening(false, [](FocusSheet &s) { DSFocusKeeper::setEnabled(*s.button, false); }),
         .steps = {turn([](FocusSheet &s) { DSFocusKeeper::setEnabled(*s.button, true); })}},
        {.what = "a design-system button off while its work runs",
         .open = opening(true, [](FocusSheet &s) { DSFocusKeeper::setEnabled(*s.button, false); }),
         .steps = {turn([](FocusSheet &s) { DSFocusKeeper::setEnabled(*s.button, true); })}},
        {.what = "a button hidden while its work runs",
         .open = opening(false, [](FocusSheet &s) { DSFocusKeeper::setVisible(*s.button, false); }),
         .steps = {turn([](FocusSheet &s) { DSFocusKeeper::setVisible(*s.button, true); })}},
        {.what = "the row holding the button off",
         .open = opening(false, [](FocusSheet &s) { DSFocusKeeper::setEnabled(*s.row, false); }),
         .steps = {turn([](FocusSheet &s) { DSFocusKeeper::setEnabled(*s.row, true); })}},
        {.what = "the row holding the button hidden",
         .open = opening(false, [](FocusSheet &s) { DSFocusKeeper::setVisible(*s.row, false); }),
         .steps = {turn([](FocusSheet &s) { DSFocusKeeper::setVisible(*s.row, true); })}},
        {.what = "a button off, then giving way to the one its work found",
         .open = opening(false, [](FocusSheet &s) { DSFocusKeeper::setEnabled(*s.button, false); }),
         .steps = {turn([](FocusSheet &s) {
             DSFocusKeeper::setVisible(*s.offered, true);
             DSFocusKeeper::setVisible(*s.row, false);
             DSFocusKeeper::setEnabled(*s.button, true);
         })},
         .focusBack = false},
        {.what = "a row rebuilt with its button off, then on",
         .open = opening(false, [](FocusSheet &s) { s.rebuildRow(false); }),
         .steps = {turn([](FocusSheet &s) { DSFocusKeeper::setEnabled(*s.rebuilt, true); })},
         .backOn = [&sheet]() -> QWidget * { return sheet->rebuilt; }},
        // Greyed by a plain setEnabled, as a view's refresh does: the application's rule keeps
        // the focus from the field after it all the same.
        {.what = "a button greyed by its own code",
         .open = opening(true, [](FocusSheet &s) { s.button->setEnabled(false); }),
         .steps = {turn([](FocusSheet &s) { s.button->setEnabled(true); })}},
        {.what = "the row holding the button greyed by its own code",
         .open = opening(false, [](FocusSheet &s) { s.row->setEnabled(false); }),
         .steps = {turn([](FocusSheet &s) { s.row->setEnabled(true); })}},
    };
    for (const Row &row : rows)
        SelfTurningButtons::check(row, [&sheet] { return sheet->state(); });
}

// A button greyed by its own code while an alert is over its window: the window, active again,
// gives the keys to no control, and Tab goes on from the button's place; turned on again
// (under the alert or not), the button has the focus back.
TEST(DSFocusKeeperTest, AButtonGreyedUnderAnAlertLeavesItsWindowsFocusInItsPlace)
{
    for (const bool onUnderTheAlert : {false, true}) {
        SCOPED_TRACE(onUnderTheAlert ? "on again under the alert" : "on again after it");
        FocusSheet sheet(false);
        sheet.button->setFocus(Qt::TabFocusReason);
        const std::string state = sheet.state();
        QWidget alert;
        alert.show();
        alert.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&alert));
        sheet.button->setEnabled(false);
        const auto back = [&] {
            alert.hide();
            sheet.dialog.activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(&sheet.dialog));
        };
        if (onUnderTheAlert) {
            sheet.button->setEnabled(true);
            back();
            EXPECT_EQ(QApplication::focusWidget(), sheet.button) << ButtonPress::describe(QApplication::focusWidget());
            continue;
        }
        back();
        EXPECT_FALSE(ButtonPress::takesKeys(QApplication::focusWidget()))
            << ButtonPress::describe(QApplication::focusWidget());
        SelfTurningButtons::typeOn();
        EXPECT_EQ(sheet.state(), state);
        sheet.button->setEnabled(true);
        EXPECT_EQ(QApplication::focusWidget(), sheet.button) << ButtonPress::describe(QApplication::focusWidget());
        sheet.button->setEnabled(false);
        QTest::keyClick(SelfTurningButtons::keyTarget(), Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), sheet.after) << ButtonPress::describe(QApplication::focusWidget());
    }
}

// A row built anew while its button has the focus hands the focus to the new button at once
// when that one is on.
TEST(DSFocusKeeperTest, ARowBuiltAnewWithItsButtonOnHandsItTheFocusAtOnce)
{
    FocusSheet sheet(false);
    sheet.button->setFocus(Qt::TabFocusReason);
    sheet.rebuildRow(true);
    EXPECT_EQ(QApplication::focusWidget(), sheet.rebuilt.data());
}

} // namespace

namespace {

// A page that scrolls (and so takes clicks) holding a field with its own clear button, which
// hides while the field is empty, and its send arrow, which clears the field and is off
// while nothing is to be sent; another field before it.
struct FieldRow {
    FieldRow()
    {
        auto *column = new QVBoxLayout(&dialog);
        other = new QLineEdit(&dialog);
        column->addWidget(other);
        auto *page = new QScrollArea(&dialog);
        page->setWidgetResizable(true);
        auto *content = new QWidget;
        auto *row = new QHBoxLayout(content);
        field = new QLineEdit(content);
        clear = new DSButton(std::make_unique<DSPrimaryButtonStyle>(), content);
        clear->setText(QStringLiteral("✕"));
        send = new DSButton(std::make_unique<DSPrimaryButtonStyle>(), content);
        send->setText(QStringLiteral("发送"));
        for (QWidget *part : std::initializer_list<QWidget *>{field, clear, send})
            row->addWidget(part);
        page->setWidget(content);
        column->addWidget(page);
        QObject::connect(clear, &QAbstractButton::clicked, field, &QLineEdit::clear);
        QObject::connect(send, &QAbstractButton::clicked, &dialog, [this] {
            sent.append(field->text());
            field->clear();
        });
        QObject::connect(field, &QLineEdit::textChanged, &dialog, [this](const QString &text) {
            DSFocusKeeper::setVisible(*clear, !text.isEmpty());
            DSFocusKeeper::setEnabled(*send, !text.isEmpty());
        });
        DSFocusKeeper::servesField(*clear, *field);
        DSFocusKeeper::servesField(*send, *field);
        field->setText(QStringLiteral("旧的"));
        dialog.show();
        dialog.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&dialog));
    }

    QDialog dialog;
    QLineEdit *other = nullptr;
    QLineEdit *field = nullptr;
    DSButton *clear = nullptr;
    DSButton *send = nullptr;
    QStringList sent;
};

} // namespace

// A button that belongs to a field leaves the keyboard focus in it, however it is pressed
// and wherever the focus was: the next letters typed land in the field. Tab still reaches it.
TEST(DSFocusKeeperTest, AFieldsOwnButtonLeavesTheFocusInTheField)
{
    using Way = ButtonPress::Way;
    const struct {
        const char *what;
        Way way;
        bool focusElsewhere; // the focus in the other field before a click
    } ways[] = {
        {"a click", Way::mouse, false},
        {"a click from the other field", Way::mouse, true},
        {"Space after Tab", Way::space, false},
        {"Return after Tab", Way::returnKey, false},
    };
    for (const auto &way : ways) {
        for (const bool sending : {false, true}) {
            SCOPED_TRACE(std::string(sending ? "send" : "clear") + " by " + way.what);
            FieldRow scene;
            QAbstractButton *button = sending ? static_cast<QAbstractButton *>(scene.send) : scene.clear;
            if (way.way == Way::mouse) {
                (way.focusElsewhere ? scene.other : scene.field)->setFocus(Qt::OtherFocusReason);
            } else {
                scene.field->setFocus(Qt::OtherFocusReason);
                QTest::keyClick(scene.field, Qt::Key_Tab);
                if (sending)
                    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
                ASSERT_EQ(QApplication::focusWidget(), button) << "Tab reaches it";
            }
            ButtonPress::press(*button, way.way);
            EXPECT_TRUE(scene.field->text().isEmpty());
            EXPECT_EQ(scene.sent, sending ? QStringList{QStringLiteral("旧的")} : QStringList());
            EXPECT_EQ(QApplication::focusWidget(), scene.field) << ButtonPress::describe(QApplication::focusWidget());
            QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("ab"));
            EXPECT_EQ(scene.field->text(), QStringLiteral("ab"));
            EXPECT_TRUE(scene.other->text().isEmpty());
        }
    }
}

// With its field off, the button's press leaves the focus in its own place.
TEST(DSFocusKeeperTest, AFieldsOwnButtonLeavesAFieldThatIsOffAlone)
{
    FieldRow scene;
    scene.field->setEnabled(false);
    scene.clear->setFocus(Qt::TabFocusReason);
    QTest::keyClick(scene.clear, Qt::Key_Space);
    EXPECT_NE(QApplication::focusWidget(), scene.field);
    EXPECT_FALSE(ButtonPress::takesKeys(QApplication::focusWidget()))
        << ButtonPress::describe(QApplication::focusWidget());
}
