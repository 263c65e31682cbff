#include "DesignSystem/DSFocusRing.h"
#include "DesignSystem/DSAlert.h"
#include "DesignSystem/DSButton.h"
#include "DesignSystem/DSColors.h"
#include "DesignSystem/DSFocusKeeper.h"
#include "DesignSystem/DSPrimaryButtonStyle.h"
#include "support/ApplicationStyleScope.h"

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSplitter>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>

namespace {

// Whether the window's picture shows the ring around `control`: just outside each of its
// four sides, the accent laid over what the same spot shows with the focus elsewhere.
::testing::AssertionResult ringAround(QWidget &control, const QImage &unfocused)
{
    QWidget *window = control.window();
    QCoreApplication::processEvents();
    const QImage now = window->grab().toImage();
    const qreal scale = now.devicePixelRatio();
    const QRect box(control.mapTo(window, QPoint(0, 0)), control.size());
    const QPoint outside[] = {{box.center().x(), box.top() - 2},
                              {box.center().x(), box.bottom() + 2},
                              {box.left() - 2, box.center().y()},
                              {box.right() + 2, box.center().y()}};
    int ringed = 0;
    for (const QPoint &spot : outside) {
        const QPoint pixel = (QPointF(spot) * scale).toPoint();
        const QColor expected =
            DS::Colors::laidOver(DS::Colors::withOpacity(DS::Colors::accent(), 0.6), unfocused.pixelColor(pixel));
        const QColor seen = now.pixelColor(pixel);
        const int distance = std::abs(seen.red() - expected.red()) + std::abs(seen.green() - expected.green())
            + std::abs(seen.blue() - expected.blue());
        if (distance < 60)
            ++ringed;
        else if (seen != unfocused.pixelColor(pixel))
            return ::testing::AssertionFailure() << "a spot outside the control is neither ring nor background";
    }
    if (ringed == 4)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << ringed << " of 4 sides ringed";
}

void keyTo(QWidget &control, Qt::Key key = Qt::Key_Tab)
{
    for (int step = 0; step < 8 && QApplication::focusWidget() != &control; ++step)
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : QApplication::activeWindow(), key,
                        key == Qt::Key_Backtab ? Qt::ShiftModifier : Qt::NoModifier);
    ASSERT_EQ(QApplication::focusWidget(), &control);
}

// A window with a field and, after it, a design-system button and a push button.
struct RingWindow {
    RingWindow()
    {
        auto *column = new QVBoxLayout(&window);
        column->setContentsMargins(24, 24, 24, 24);
        column->setSpacing(16);
        field = new QLineEdit(&window);
        column->addWidget(field);
        designButton = new DSButton(std::make_unique<DSPrimaryButtonStyle>(), &window);
        designButton->setText(QStringLiteral("保存"));
        column->addWidget(designButton);
        pushButton = new QPushButton(QStringLiteral("取消"), &window);
        column->addWidget(pushButton);
        // What stays keeps its place when a button above it hides.
        column->addStretch(1);
        window.resize(320, 240);
        window.show();
        window.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
        field->setFocus(Qt::OtherFocusReason);
        QCoreApplication::processEvents();
        unfocused = window.grab().toImage();
    }

    QWidget window;
    QLineEdit *field = nullptr;
    DSButton *designButton = nullptr;
    QPushButton *pushButton = nullptr;
    QImage unfocused;
};

} // namespace

// Reached by Tab or Shift+Tab a button shows the ring; clicked, it shows none, until the
// keyboard moves the focus again.
TEST(DSFocusRingTest, AButtonShowsItsFocusAfterTheKeyboardAndNotAfterAClick)
{
    ApplicationStyleScope style;
    RingWindow scene;
    for (QAbstractButton *button : std::initializer_list<QAbstractButton *>{scene.designButton, scene.pushButton}) {
        SCOPED_TRACE(button->metaObject()->className());
        scene.field->setFocus(Qt::OtherFocusReason);
        keyTo(*button);
        EXPECT_TRUE(ringAround(*button, scene.unfocused)) << "after Tab";

        QTest::mouseClick(button, Qt::LeftButton);
        ASSERT_EQ(QApplication::focusWidget(), button);
        EXPECT_FALSE(ringAround(*button, scene.unfocused)) << "after a click";

        keyTo(*scene.field, Qt::Key_Backtab);
        keyTo(*button);
        EXPECT_TRUE(ringAround(*button, scene.unfocused)) << "after the keyboard again";
    }
}

// An alert's choices show the ring as Tab reaches them; a click in the alert hides it.
TEST(DSFocusRingTest, AnAlertChoiceShowsItsFocusAfterTab)
{
    ApplicationStyleScope style;
    DSAlert alert(QStringLiteral("清空回收站？"), QStringLiteral("此操作不可撤销。"));
    QAbstractButton *empty = alert.addChoice(QStringLiteral("清空回收站"), QMessageBox::DestructiveRole);
    QAbstractButton *cancel = alert.addChoice(QStringLiteral("取消"), QMessageBox::RejectRole);
    alert.setDefaultChoice(cancel);
    alert.setEscapeButton(cancel);
    alert.show();
    alert.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&alert));
    QCoreApplication::processEvents();
    const QImage unfocused = alert.grab().toImage();

    for (QAbstractButton *choice : {empty, cancel}) {
        keyTo(*choice);
        EXPECT_TRUE(ringAround(*choice, unfocused)) << choice->text().toStdString();
    }
    QTest::mouseClick(alert.findChild<QLabel *>(QStringLiteral("qt_msgbox_label")), Qt::LeftButton);
    EXPECT_FALSE(ringAround(*cancel, unfocused));
    EXPECT_FALSE(ringAround(*empty, unfocused));
    EXPECT_TRUE(alert.isVisible());
}

// The holder standing in for a button shows the ring in its place: around the greyed button,
// dashed where a hidden one stood; after a click nothing.
TEST(DSFocusRingTest, TheHolderShowsWhereTheFocusIs)
{
    ApplicationStyleScope style;
    const struct {
        const char *what;
        std::function<void(QWidget &)> turnOff;
        bool solid;
    } cases[] = {
        {"greyed", [](QWidget &button) { DSFocusKeeper::setEnabled(button, false); }, true},
        {"hidden", [](QWidget &button) { DSFocusKeeper::setVisible(button, false); }, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        RingWindow scene;
        QObject::connect(scene.designButton, &QAbstractButton::clicked, &scene.window,
                         [&scene, &c] { c.turnOff(*scene.designButton); });
        keyTo(*scene.designButton);
        const QRect place(scene.designButton->mapTo(&scene.window, QPoint(0, 0)), scene.designButton->size());
        QTest::keyClick(scene.designButton, Qt::Key_Space);
        QWidget *holder = QApplication::focusWidget();
        ASSERT_NE(holder, scene.designButton);
        ASSERT_EQ(holder->objectName(), QStringLiteral("zavelo.focusHolder"));
        EXPECT_TRUE(holder->geometry().contains(holder->parentWidget()->mapFrom(&scene.window, place.center())))
            << "in the button's place";
        // The pixels along the line just above the place that differ from the picture
        // without the focus there.
        const auto markedAbove = [&scene, place] {
            QCoreApplication::processEvents();
            const QImage now = scene.window.grab().toImage();
            int marked = 0;
            for (int x = place.left(); x <= place.right(); ++x) {
                const QPoint pixel = (QPointF(x, place.top() - 2) * now.devicePixelRatio()).toPoint();
                marked += now.pixelColor(pixel) != scene.unfocused.pixelColor(pixel) ? 1 : 0;
            }
            return marked;
        };
        EXPECT_GT(markedAbove(), place.width() / 3) << "the ring shows above it";
        if (c.solid) {
            EXPECT_TRUE(ringAround(*scene.designButton, scene.unfocused));
        }

        QTest::mouseClick(&scene.window, Qt::LeftButton, {}, QPoint(2, 2));
        EXPECT_EQ(markedAbove(), 0) << "no ring after a click";
    }
}

// A list shows its focus with the ring inside its edge. A splitter takes every child for a
// pane: neither that ring nor the holder of a pane's button that turned off becomes one.
TEST(DSFocusRingTest, NeitherRingNorHolderBecomesASplittersPane)
{
    QWidget window;
    auto *column = new QVBoxLayout(&window);
    auto *field = new QLineEdit(&window);
    column->addWidget(field);
    auto *splitter = new QSplitter(&window);
    auto *list = new QListWidget(splitter);
    list->addItems({QStringLiteral("一"), QStringLiteral("二")});
    auto *button = new QPushButton(QStringLiteral("恢复"), splitter);
    column->addWidget(splitter);
    QObject::connect(button, &QAbstractButton::clicked, button,
                     [button] { DSFocusKeeper::setEnabled(*button, false); });
    window.resize(400, 300);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    field->setFocus(Qt::OtherFocusReason);
    QCoreApplication::processEvents();
    const QImage unfocused = window.grab().toImage();
    keyTo(*list);
    QCoreApplication::processEvents();
    EXPECT_EQ(splitter->count(), 2);
    // The list's ring lies just inside its edge.
    const QImage ringed = window.grab().toImage();
    const QPoint inside =
        (QPointF(list->mapTo(&window, QPoint(list->width() / 2, 1))) * ringed.devicePixelRatio()).toPoint();
    EXPECT_NE(ringed.pixelColor(inside), unfocused.pixelColor(inside)) << "the list shows its focus";
    keyTo(*button);
    QTest::keyClick(button, Qt::Key_Space);
    ASSERT_FALSE(button->isEnabled());
    QCoreApplication::processEvents();
    EXPECT_EQ(splitter->count(), 2);
    EXPECT_FALSE(splitter->isAncestorOf(QApplication::focusWidget())) << "the holder stands outside the splitter";
}
