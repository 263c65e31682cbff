#include "Commands/QuitShortcutFilter.h"

#include <QAction>
#include <QDialog>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QShortcut>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// A main window with the quit command in its menu and a window-modal sheet over it, as the
// application has them.
class QuitShortcutFilterTest : public ::testing::Test {
protected:
    QuitShortcutFilterTest()
    {
        QAction *menuQuit = window.menuBar()->addMenu(QStringLiteral("文件"))->addAction(QStringLiteral("退出"));
        menuQuit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
        QObject::connect(menuQuit, &QAction::triggered, [this] { ++menuQuits; });
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
    }

    // Opens a sheet with a text field in focus, as the settings have them.
    QDialog *openSheet()
    {
        auto *sheet = new QDialog(&window);
        auto *field = new QLineEdit(sheet);
        sheet->setAttribute(Qt::WA_DeleteOnClose);
        sheet->open();
        EXPECT_TRUE(QTest::qWaitForWindowActive(sheet));
        field->setFocus();
        return sheet;
    }

    // Ctrl+Q as the window system delivers it to the active window.
    static void pressCtrlQ(QWidget *active) { QTest::keyClick(active->windowHandle(), Qt::Key_Q, Qt::ControlModifier); }

    QMainWindow window;
    int menuQuits = 0;
    int filterQuits = 0;
    QuitShortcutFilter filter{[this] { ++filterQuits; }};
};

TEST_F(QuitShortcutFilterTest, CtrlQInASheetQuitsOnceWhileTheMenuTakesItInTheWindow)
{
    pressCtrlQ(&window);
    EXPECT_EQ(menuQuits, 1);
    EXPECT_EQ(filterQuits, 0);

    QDialog *sheet = openSheet();
    QTest::keyClick(sheet->windowHandle(), Qt::Key_W, Qt::ControlModifier);
    EXPECT_EQ(filterQuits, 0);
    pressCtrlQ(sheet);
    EXPECT_EQ(filterQuits, 1);
    EXPECT_EQ(menuQuits, 1);
}

TEST_F(QuitShortcutFilterTest, ASheetWithItsOwnCtrlQKeepsIt)
{
    QDialog *sheet = openSheet();
    int ownQuits = 0;
    auto *own = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q), sheet);
    QObject::connect(own, &QShortcut::activated, [&ownQuits] { ++ownQuits; });
    pressCtrlQ(sheet);
    EXPECT_EQ(ownQuits, 1);
    EXPECT_EQ(filterQuits, 0);
    sheet->close();
}

} // namespace
