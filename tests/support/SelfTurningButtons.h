#pragma once

#include "DesignSystem/DSFocusChain.h"
#include "support/ButtonPress.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QScrollBar>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

// The one check of a button that turns itself off, hides or gives way to another control
// while its work runs or when the work ends: pressed the ways a user presses it, the keys
// typed afterwards (letters, Space, Return) change no field, setting or secret and start
// nothing, the page does not move, Tab goes on from the button's place, and once the work
// has ended the focus is back on the button, or still in its place when the button gave way.
// Return in any field of the window then presses no button.
namespace SelfTurningButtons {

struct Row {
    std::string what;
    // Builds the screen afresh, shown in an active window, and returns the button, its work
    // not yet started.
    std::function<QAbstractButton *()> open;
    // The button turns off (or hides) as its work starts; false for one that stays on until
    // its work ends (and hides then): keys typed meanwhile press it again, as the user may.
    bool offWhileRunning = true;
    // Answers what the press asks at once (a confirmation), so the work starts.
    std::function<void()> confirm{};
    // Each moves the held work on (answering what it shows meanwhile); the last one ends it.
    std::vector<std::function<void()>> steps{};
    // Once the work has ended the focus is back on the button; false when the button gave
    // way to another control or went with its row: the focus then stays in its place.
    bool focusBack = true;
    // Where the focus is back when that is not the pressed button (its new self in a row
    // built anew, or the field of what the press opened).
    std::function<QWidget *()> backOn{};
    // The press opens what the user goes on in (a dialog, a panel) and gives it the focus:
    // Tab goes on from there, not from the button's place.
    bool opens = false;
    // The ways the button is pressed.
    std::vector<ButtonPress::Way> ways{ButtonPress::Way::mouse, ButtonPress::Way::space, ButtonPress::Way::returnKey};
};

// Everything a stray key could change, written out: fields, settings, secrets, the actions
// started.
using State = std::function<std::string()>;

inline const char *wayName(ButtonPress::Way way)
{
    switch (way) {
    case ButtonPress::Way::mouse: return "mouse";
    case ButtonPress::Way::space: return "Space";
    case ButtonPress::Way::returnKey: return "Return";
    }
    return "?";
}

// The pages `widget` scrolls in.
using Pages = std::vector<QPointer<QAbstractScrollArea>>;
inline Pages pagesAround(const QWidget &widget)
{
    Pages pages;
    for (QWidget *up = widget.parentWidget(); up; up = up->parentWidget())
        if (auto *area = qobject_cast<QAbstractScrollArea *>(up))
            pages.emplace_back(area);
    return pages;
}
inline std::vector<int> scrollPositions(const Pages &pages)
{
    std::vector<int> positions;
    for (const QPointer<QAbstractScrollArea> &page : pages)
        positions.push_back(page ? page->verticalScrollBar()->value() : -1);
    return positions;
}

// Where Tab goes from `from`'s place: the next stop of the chain (a page around controls is none).
inline QWidget *nextTabStop(QWidget &from)
{
    QWidget *window = from.window();
    for (QWidget *next = from.nextInFocusChain(); next && next != &from; next = next->nextInFocusChain()) {
        if (DSFocusChain::isTabStop(*next) && next->window() == window)
            return next;
    }
    return nullptr;
}

// Whether `widget` lies in a list of reused rows (VirtualRowArea), where Tab goes by the rows'
// order rather than by the focus chain.
inline bool inRowList(const QWidget &widget)
{
    for (const QWidget *up = &widget; up; up = up->parentWidget())
        if (up->inherits("VirtualRowArea"))
            return true;
    return false;
}

// The widget keys go to now: the focus widget, else the active window.
inline QWidget *keyTarget()
{
    if (QWidget *focus = QApplication::focusWidget())
        return focus;
    return QApplication::activeWindow();
}

// Letters, a blank and Return typed wherever the keys go now, as a user goes on typing.
inline void typeOn()
{
    for (const Qt::Key key : {Qt::Key_X, Qt::Key_Y, Qt::Key_Space, Qt::Key_Return})
        if (QWidget *target = keyTarget())
            QTest::keyClick(target, key);
}

// Return in every field of `window` presses no button: only a field's own action may run.
inline void returnInEveryField(QWidget &window, const State &state)
{
    const std::string before = state();
    for (QLineEdit *field : window.findChildren<QLineEdit *>()) {
        if (!field->isVisible() || !field->isEnabled() || field->isReadOnly())
            continue;
        field->setFocus(Qt::TabFocusReason);
        QTest::keyClick(field, Qt::Key_Return);
        EXPECT_EQ(state(), before) << "Return in the field \"" << field->placeholderText().toStdString() << "\"";
    }
}

// While the work runs: the focus is on nothing that takes keys, and keys typed change nothing.
inline void expectKeysChangeNothing(const Pages &pages, const State &state, const char *when)
{
    SCOPED_TRACE(when);
    EXPECT_FALSE(ButtonPress::takesKeys(QApplication::focusWidget()))
        << ButtonPress::describe(QApplication::focusWidget());
    const std::string before = state();
    const std::vector<int> scrolls = scrollPositions(pages);
    typeOn();
    EXPECT_EQ(state(), before);
    EXPECT_EQ(scrollPositions(pages), scrolls) << "the page moved";
}

// Scrolled so that what follows the button lies below the view, where a jump of the focus
// would scroll to it.
inline void atBottomEdge(QAbstractButton &button)
{
    for (QWidget *up = button.parentWidget(); up; up = up->parentWidget()) {
        if (auto *page = qobject_cast<QScrollArea *>(up);
            page && page->widget() && page->widget()->isAncestorOf(&button)) {
            ButtonPress::focusAtBottomEdge(*page, button);
            return;
        }
    }
}

inline void check(const Row &row, const State &state)
{
    using namespace ButtonPress;
    for (const Way way : row.ways) {
        SCOPED_TRACE(row.what + " by " + wayName(way));
        QPointer<QAbstractButton> button = row.open();
        ASSERT_TRUE(button && button->isEnabled() && button->isVisible());
        QPointer<QWidget> window = button->window();
        atBottomEdge(*button);
        button->setFocus(Qt::TabFocusReason);
        const Pages pages = pagesAround(*button);
        const std::vector<int> scrolls = scrollPositions(pages);

        press(*button, way);
        if (row.confirm)
            row.confirm();
        EXPECT_EQ(scrollPositions(pages), scrolls) << "the page moved";
        if (row.offWhileRunning) {
            ASSERT_TRUE(!button || !button->isEnabled() || !button->isVisible()) << "the work runs";
            expectKeysChangeNothing(pages, state, "pressed");
        }
        for (std::size_t step = 0; step < row.steps.size(); ++step) {
            row.steps[step]();
            if (row.offWhileRunning && step + 1 < row.steps.size())
                expectKeysChangeNothing(pages, state, "while the work goes on");
        }
        ASSERT_TRUE(window);
        if (row.focusBack)
            EXPECT_EQ(window->focusWidget(), row.backOn ? row.backOn() : button.data())
                << describe(window->focusWidget());
        else
            expectKeysChangeNothing(pages, state, "ended");
        returnInEveryField(*window, state);
    }

    // Tab from the button's place while the work runs (or, for a button on until its work
    // ends, once it has gone): the control after it takes the focus and keeps it when the
    // work ends.
    SCOPED_TRACE(row.what + ", Tab while the work runs");
    QPointer<QAbstractButton> button = row.open();
    ASSERT_TRUE(button);
    button->setFocus(Qt::TabFocusReason);
    press(*button, Way::space);
    if (row.confirm)
        row.confirm();
    if (!row.offWhileRunning) {
        for (const auto &step : row.steps)
            step();
    }
    // From the button's place, or from its new self when it was built anew, or from where
    // what it opened put the focus.
    QWidget *place = button && !row.opens ? button.data() : QApplication::focusWidget();
    ASSERT_TRUE(place);
    QPointer<QWidget> window = place->window();
    // None when the work turned off the whole window: Tab then has nowhere to go.
    const bool byRows = inRowList(*place);
    QPointer<QWidget> next = byRows ? nullptr : nextTabStop(*place);
    QPointer<QWidget> holder = QApplication::focusWidget();
    QTest::keyClick(keyTarget(), Qt::Key_Tab);
    if (byRows) {
        // The list's rows decide (their own tests say which): a control of the list on screen.
        next = QApplication::focusWidget();
        EXPECT_TRUE(next && next != holder && next->isVisible()) << describe(next);
    }
    QWidget *reached = next ? next.data() : holder.data();
    EXPECT_EQ(QApplication::focusWidget(), reached) << describe(QApplication::focusWidget());
    if (row.offWhileRunning) {
        for (const auto &step : row.steps)
            step();
    }
    ASSERT_TRUE(window);
    if (next) {
        EXPECT_EQ(window->focusWidget(), next.data()) << describe(window->focusWidget());
    }
}

} // namespace SelfTurningButtons
