#include "Core/Ui/WindowFirstShow.h"

#include <QBackingStore>
#include <QDialog>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

const uchar *bufferOf(QWidget &window)
{
    auto *image = dynamic_cast<QImage *>(window.backingStore()->paintDevice());
    return image ? image->constBits() : nullptr;
}

// The window appears once its buffer is prepared, and its first frame is painted into that
// buffer rather than into one allocated then; a second show is plain.
TEST(WindowFirstShowTest, ShowsTheWindowOnceItsBufferIsPreparedAndPaintsIntoThatBuffer)
{
    QWidget window;
    window.resize(640, 480);
    WindowFirstShow firstShow;
    firstShow.show(&window);
    EXPECT_FALSE(window.isVisible());
    firstShow.show(&window); // while preparing: nothing more
    const uchar *prepared = bufferOf(window);
    ASSERT_NE(prepared, nullptr);

    ASSERT_TRUE(QTest::qWaitFor([&] { return window.isVisible(); }, 10000));
    EXPECT_FALSE(firstShow.isPreparing());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    window.repaint();
    EXPECT_EQ(bufferOf(window), prepared);

    window.hide();
    firstShow.show(&window);
    EXPECT_TRUE(window.isVisible());
}

// A dialog opened this way is window-modal at once and shows once prepared; one hidden while
// it is prepared (its card closed it) stays hidden.
TEST(WindowFirstShowTest, OpensADialogWindowModalUnlessItIsHiddenMeanwhile)
{
    QWidget window;
    window.resize(640, 480);
    window.show();
    for (const bool hiddenMeanwhile : {false, true}) {
        SCOPED_TRACE(hiddenMeanwhile ? "hidden meanwhile" : "left alone");
        auto *dialog = new QDialog(&window);
        dialog->resize(400, 300);
        WindowFirstShow::open(dialog);
        EXPECT_EQ(dialog->windowModality(), Qt::WindowModal);
        auto *firstShow = dialog->findChild<WindowFirstShow *>();
        ASSERT_NE(firstShow, nullptr);
        if (hiddenMeanwhile)
            dialog->hide();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !firstShow->isPreparing(); }, 10000));
        QCoreApplication::processEvents();
        EXPECT_EQ(dialog->isVisible(), !hiddenMeanwhile);
        delete dialog;
    }
}

// From the moment a dialog is opened, not only once it shows, the window below takes no click,
// wheel turn, key or shortcut: on a busy machine the user clicks and types on while the dialog
// is prepared, and none of it may act behind it. Once the dialog has gone, the window takes
// input again.
TEST(WindowFirstShowTest, TheWindowBelowTakesNoInputWhileTheDialogIsPrepared)
{
    QWidget window;
    window.resize(640, 480);
    auto *column = new QVBoxLayout(&window);
    auto *field = new QLineEdit(&window);
    auto *button = new QPushButton(QStringLiteral("设置"), &window);
    column->addWidget(field);
    column->addWidget(button);
    auto *shortcut = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_K), &window);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    field->setFocus();
    QSignalSpy clicked(button, &QPushButton::clicked);
    QSignalSpy shortcutUsed(shortcut, &QShortcut::activated);

    auto *dialog = new QDialog(&window);
    dialog->resize(400, 300);
    WindowFirstShow::open(dialog);
    auto *firstShow = dialog->findChild<WindowFirstShow *>();
    ASSERT_NE(firstShow, nullptr);
    ASSERT_TRUE(firstShow->isPreparing());
    QTest::keyClicks(field, QStringLiteral("ab"));
    QTest::keyClick(field, Qt::Key_K, Qt::ControlModifier);
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(field->text(), QString());
    EXPECT_EQ(clicked.size(), 0);
    EXPECT_EQ(shortcutUsed.size(), 0);

    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog->isVisible(); }, 10000));
    dialog->reject();
    delete dialog;
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    field->setFocus();
    QTest::keyClicks(field, QStringLiteral("ab"));
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(field->text(), QStringLiteral("ab"));
    EXPECT_EQ(clicked.size(), 1);
}

// The window a dialog opens over keeps its widgets drawn into its own buffer: none becomes a
// native window of its own, which a window composing a web view's picture no longer repaints
// (the dialog's header stayed painted over the menu bar once the dialog had closed).
TEST(WindowFirstShowTest, ADialogLeavesTheWidgetsOfTheWindowBelowWithoutNativeWindows)
{
    QWidget window;
    window.resize(640, 480);
    auto *column = new QVBoxLayout(&window);
    auto *content = new QWidget(&window);
    new QLabel(QStringLiteral("正文"), content);
    column->addWidget(new QLabel(QStringLiteral("菜单"), &window));
    column->addWidget(content);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    auto *dialog = new QDialog(&window);
    dialog->resize(400, 300);
    WindowFirstShow::open(dialog);
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog->isVisible(); }, 10000));
    for (const QWidget *widget : window.findChildren<QWidget *>()) {
        if (widget->isWindow())
            continue;
        SCOPED_TRACE(widget->metaObject()->className());
        EXPECT_FALSE(widget->testAttribute(Qt::WA_NativeWindow));
        EXPECT_EQ(widget->internalWinId(), WId(0));
    }
    delete dialog;
}

// Prepared or not, a dialog lands where QDialog::open() puts it: centred on its parent.
TEST(WindowFirstShowTest, ADialogOpensWhereQDialogOpenPutsIt)
{
    QWidget window;
    window.setGeometry(100, 80, 900, 700);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QDialog plain(&window);
    plain.resize(400, 300);
    plain.open();
    QDialog prepared(&window);
    prepared.resize(400, 300);
    WindowFirstShow::open(&prepared);
    ASSERT_TRUE(QTest::qWaitFor([&] { return prepared.isVisible(); }, 10000));
    EXPECT_EQ(prepared.geometry(), plain.geometry());
}

// A window that goes while its buffer is prepared leaves nothing running into it.
TEST(WindowFirstShowTest, WaitsForThePreparationWhenItGoesFirst)
{
    QWidget window;
    window.resize(640, 480);
    {
        WindowFirstShow firstShow;
        firstShow.show(&window);
    }
    EXPECT_FALSE(window.isVisible());
}

} // namespace
