#pragma once

#include "support/ButtonPress.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <utility>

// The one check of a button that belongs to a field (a search field's clear button, a
// field's send arrow): pressed the ways a user presses it (a click while typing in the field,
// Space or Return once Tab has reached it), it leaves the keyboard focus in the field, and
// the letters typed next land there.
namespace FieldOwnedButtons {

struct Row {
    std::string what;
    // Builds the screen afresh, shown in an active window, its field holding text; returns
    // the button and its field.
    std::function<std::pair<QAbstractButton *, QLineEdit *>()> open;
    // Runs what the press started to its end (a request answered), if anything.
    std::function<void()> settle{};
};

inline void check(const Row &row)
{
    using ButtonPress::Way;
    for (const auto &[name, way] : ButtonPress::mouseAndKeys) {
        SCOPED_TRACE(row.what + " by " + name);
        const auto [button, field] = row.open();
        ASSERT_TRUE(button && field && button->isVisible() && button->isEnabled());
        const QPointer<QLineEdit> typedInto = field;
        if (way == Way::mouse)
            field->setFocus(Qt::OtherFocusReason);
        else
            button->setFocus(Qt::TabFocusReason);
        ButtonPress::press(*button, way);
        if (row.settle)
            row.settle();
        ASSERT_TRUE(typedInto);
        EXPECT_EQ(QApplication::focusWidget(), typedInto.data()) << ButtonPress::describe(QApplication::focusWidget());
        const QString before = typedInto->text();
        QTest::keyClicks(QApplication::focusWidget() ? QApplication::focusWidget() : typedInto->window(),
                         QStringLiteral("ab"));
        EXPECT_EQ(typedInto->text(), before + QStringLiteral("ab"));
    }
}

} // namespace FieldOwnedButtons
