#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QWindow>
#include <functional>
#include <gtest/gtest.h>

namespace {

// A window with the button its popups open from.
struct PopupOwner {
    explicit PopupOwner(QPoint at)
    {
        window.setGeometry(QRect(at, QSize(320, 200)));
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
    }

    QWidget window;
    QPushButton *button = new QPushButton(QStringLiteral("打开"), &window);
};

// A panel popping up below `anchor`, as a popover does.
QPointer<QFrame> openPopover(QWidget &anchor)
{
    auto *popover = new QFrame(&anchor, Qt::Popup);
    popover->setAttribute(Qt::WA_DeleteOnClose);
    new QLabel(QStringLiteral("字号"), popover);
    popover->move(anchor.mapToGlobal(QPoint(0, anchor.height())));
    popover->resize(120, 60);
    popover->show();
    return popover;
}

// Moves `window` as a window manager does.
void moveByWindowManager(QWidget &window, QPoint by)
{
    const QRect before = window.geometry();
    window.windowHandle()->setPosition(window.windowHandle()->position() + by);
    EXPECT_TRUE(QTest::qWaitFor([&] { return window.geometry() != before; }));
}

} // namespace

// A popup stands beside the control that opened it, but the window system leaves it where it
// is when the window moves: the window's popups (a popover, a picker opened from it, a menu)
// close as the window moves, changes its size or its state, by the window manager or the
// application. Another window moving leaves them open.
TEST(DSPopupsFollowWindowTest, APopupClosesWhenItsWindowMovesOrChangesSizeOrState)
{
    {
        PopupOwner other(QPoint(400, 300));
        PopupOwner owner(QPoint(20, 20));
        const QPointer<QFrame> popover = openPopover(*owner.button);
        moveByWindowManager(other.window, QPoint(40, 30));
        EXPECT_TRUE(popover && popover->isVisible()) << "another window moved";
        if (popover)
            popover->close();
    }
    struct Change {
        const char *what;
        std::function<void(QWidget &)> apply;
    };
    const Change changes[] = {
        {"moved by the window manager", [](QWidget &window) { moveByWindowManager(window, QPoint(40, 30)); }},
        {"resized by the window manager",
         [](QWidget &window) {
             const QSize before = window.size();
             window.windowHandle()->resize(before.width() + 60, before.height() - 40);
             EXPECT_TRUE(QTest::qWaitFor([&] { return window.size() != before; }));
         }},
        {"moved by the application", [](QWidget &window) { window.move(window.pos() + QPoint(0, 25)); }},
        {"maximised", [](QWidget &window) { window.showMaximized(); }},
        {"minimised", [](QWidget &window) { window.showMinimized(); }},
    };
    for (const Change &change : changes) {
        SCOPED_TRACE(change.what);
        PopupOwner owner(QPoint(20, 20));
        const QPointer<QFrame> popover = openPopover(*owner.button);
        const QPointer<QFrame> picker = openPopover(*popover->findChild<QLabel *>());
        QMenu menu(owner.button);
        menu.addAction(QStringLiteral("今天"));
        menu.popup(owner.button->mapToGlobal(QPoint(0, 0)));
        ASSERT_TRUE(popover->isVisible() && picker->isVisible() && menu.isVisible());

        change.apply(owner.window);
        EXPECT_FALSE(popover && popover->isVisible());
        EXPECT_FALSE(picker && picker->isVisible());
        EXPECT_FALSE(menu.isVisible());
    }
}
