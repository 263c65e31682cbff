#include "DesignSystem/DSFocusRing.h"
#include "DesignSystem/DSAlert.h"
#include "DesignSystem/DSButton.h"
#include "DesignSystem/DSColors.h"
#include "DesignSystem/DSFocusKeeper.h"
#include "DesignSystem/DSPrimaryButtonStyle.h"
#include "support/ApplicationStyleScope.h"

#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QSplitter>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <algorithm>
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

// The points of `window` the focus mark paints now: where its picture differs from the one
// with the keyboard's focus mark off, as after a click.
QList<QPoint> focusMark(QWidget &window)
{
    // Layouts settle from the inside out, a level per turn of the event loop.
    for (int turn = 0; turn < 4; ++turn)
        QCoreApplication::processEvents();
    const QImage shown = window.grab().toImage();
    window.setAttribute(Qt::WA_KeyboardFocusChange, false);
    const QImage plain = window.grab().toImage();
    window.setAttribute(Qt::WA_KeyboardFocusChange, true);
    QList<QPoint> mark;
    const qreal scale = shown.devicePixelRatio();
    for (int y = 0; y < window.height(); ++y)
        for (int x = 0; x < window.width(); ++x) {
            const QPoint pixel = (QPointF(x, y) * scale).toPoint();
            if (shown.pixelColor(pixel) != plain.pixelColor(pixel))
                mark.append(QPoint(x, y));
        }
    return mark;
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
// dashed just inside the edge of the place a hidden one stood in; after a click nothing.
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
        // The pixels along the line just above the place (for the hidden button: just inside
        // the window's top edge) that differ from the picture without the focus there.
        const QRect line =
            c.solid ? QRect(place.left(), place.top() - 2, place.width(), 1) : QRect(0, 1, scene.window.width(), 1);
        const auto marked = [&scene, line] {
            QCoreApplication::processEvents();
            const QImage now = scene.window.grab().toImage();
            int count = 0;
            for (int x = line.left(); x <= line.right(); ++x) {
                const QPoint pixel = (QPointF(x, line.top()) * now.devicePixelRatio()).toPoint();
                count += now.pixelColor(pixel) != scene.unfocused.pixelColor(pixel) ? 1 : 0;
            }
            return count;
        };
        EXPECT_GT(marked(), line.width() / 3) << "the ring shows";
        if (c.solid) {
            EXPECT_TRUE(ringAround(*scene.designButton, scene.unfocused));
        }

        QTest::mouseClick(&scene.window, Qt::LeftButton, {}, QPoint(2, 2));
        EXPECT_EQ(marked(), 0) << "no ring after a click";
    }
}

// A control that goes while it holds the focus leaves it to a holder, whose mark stays on
// screen and never rings a control that does not hold the focus: not the one the layout
// slides into the gone one's place, not the line that takes it once the layout settles,
// and not off screen when its place scrolled away or went with it.
TEST(DSFocusRingTest, TheHolderOfAGoneControlMarksItsPlaceOnScreenAndNoOtherControl)
{
    ApplicationStyleScope style;
    struct Scene {
        QAbstractButton *pressed = nullptr;
        std::function<void()> goes;
        // What the mark must leave alone.
        QList<QWidget *> others;
        // Where the mark lies.
        QWidget *place = nullptr;
    };
    // A row with margins around its controls, as the application's rows have.
    const auto row = [](QWidget &window) {
        auto *made = new QWidget(&window);
        auto *layout = new QHBoxLayout(made);
        layout->setContentsMargins(12, 12, 12, 12);
        return made;
    };
    const struct {
        const char *what;
        std::function<Scene(QWidget &window, QVBoxLayout &column)> build;
    } cases[] = {
        {"the next button slides into the place of the one that hid",
         [row](QWidget &window, QVBoxLayout &column) {
             QWidget *bar = row(window);
             auto *first = new QPushButton(QStringLiteral("恢复选中"), bar);
             auto *second = new QPushButton(QStringLiteral("删除选中"), bar);
             bar->layout()->addWidget(first);
             bar->layout()->addWidget(second);
             static_cast<QHBoxLayout *>(bar->layout())->addStretch(1);
             column.addWidget(bar);
             return Scene{first, [first] { DSFocusKeeper::setVisible(*first, false); }, {second}, bar};
         }},
        {"the loading line takes the place of the button once the layout settles",
         [row](QWidget &window, QVBoxLayout &column) {
             QWidget *footer = row(window);
             auto *layout = static_cast<QHBoxLayout *>(footer->layout());
             auto *loading = new QLabel(QStringLiteral("正在加载笔记..."), footer);
             loading->hide();
             auto *more = new QPushButton(QStringLiteral("加载更多"), footer);
             layout->addStretch(1);
             layout->addWidget(loading);
             layout->addWidget(more);
             layout->addStretch(1);
             column.addWidget(footer);
             return Scene{more,
                          [more, loading] {
                              loading->show();
                              DSFocusKeeper::setVisible(*more, false);
                          },
                          {loading},
                          footer};
         }},
        {"the row off while the work runs, the button gone when it ends and the one beside it sliding in",
         [row](QWidget &window, QVBoxLayout &column) {
             QWidget *header = row(window);
             auto *layout = static_cast<QHBoxLayout *>(header->layout());
             auto *range = new QPushButton(QStringLiteral("按日期范围删除"), header);
             auto *empty = new QPushButton(QStringLiteral("清空回收站"), header);
             layout->addStretch(1);
             layout->addWidget(range);
             layout->addWidget(empty);
             column.addWidget(header);
             return Scene{empty,
                          [header, empty] {
                              DSFocusKeeper::setEnabled(*header, false);
                              DSFocusKeeper::setVisible(*empty, false);
                              DSFocusKeeper::setEnabled(*header, true);
                          },
                          {range},
                          header};
         }},
        {"the row scrolled out of its list and put away",
         [row](QWidget &window, QVBoxLayout &column) {
             auto *list = new QScrollArea(&window);
             list->setWidgetResizable(true);
             list->setFixedHeight(120);
             auto *content = new QWidget;
             auto *rows = new QVBoxLayout(content);
             QWidget *line = row(*content);
             auto *browse = new QPushButton(QStringLiteral("浏览"), line);
             line->layout()->addWidget(browse);
             rows->addWidget(line);
             rows->addSpacing(400);
             list->setWidget(content);
             column.addWidget(list);
             return Scene{browse,
                          [list, line] {
                              list->verticalScrollBar()->setValue(list->verticalScrollBar()->maximum());
                              DSFocusKeeper::setVisible(*line, false);
                          },
                          {},
                          list->viewport()};
         }},
        {"the last tile goes and its bar with it, the panel closing up",
         [row](QWidget &window, QVBoxLayout &column) {
             auto *panel = new QWidget(&window);
             auto *rows = new QVBoxLayout(panel);
             rows->addWidget(new QLabel(QStringLiteral("写下此刻"), panel));
             QWidget *bar = row(*panel);
             auto *remove = new QPushButton(QStringLiteral("✕"), bar);
             remove->setFixedSize(60, 60);
             bar->layout()->addWidget(remove);
             rows->addWidget(bar);
             column.addWidget(panel);
             return Scene{remove,
                          [remove, bar] {
                              DSFocusKeeper::setVisible(*remove, false);
                              DSFocusKeeper::setVisible(*bar, false);
                          },
                          {},
                          panel};
         }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        QWidget window;
        auto *column = new QVBoxLayout(&window);
        auto *field = new QLineEdit(&window);
        column->addWidget(field);
        const Scene scene = c.build(window, *column);
        column->addStretch(1);
        QObject::connect(scene.pressed, &QAbstractButton::clicked, &window, scene.goes);
        window.resize(360, 260);
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        field->setFocus(Qt::OtherFocusReason);
        keyTo(*scene.pressed);
        QTest::keyClick(scene.pressed, Qt::Key_Space);
        ASSERT_EQ(QApplication::focusWidget()->objectName(), QStringLiteral("zavelo.focusHolder"));

        const QList<QPoint> mark = focusMark(window);
        EXPECT_FALSE(mark.isEmpty()) << "the focus shows";
        const QRect place(scene.place->mapTo(&window, QPoint(0, 0)), scene.place->size());
        EXPECT_TRUE(std::all_of(mark.cbegin(), mark.cend(), [&](const QPoint &point) { return place.contains(point); }))
            << "the mark lies in the place the control stood in";
        for (QWidget *other : scene.others) {
            const QRect around = QRect(other->mapTo(&window, QPoint(0, 0)), other->size()).adjusted(-4, -4, 4, 4);
            EXPECT_TRUE(
                std::none_of(mark.cbegin(), mark.cend(), [&](const QPoint &point) { return around.contains(point); }))
                << "the mark lies over or around " << other->metaObject()->className();
        }
    }
}

// Every control Tab reaches that takes no typed text shows the ring: a picker and a slider
// as a button does.
TEST(DSFocusRingTest, APickerAndASliderShowTheirFocusAfterTab)
{
    ApplicationStyleScope style;
    const struct {
        const char *what;
        std::function<QWidget *(QWidget &window)> make;
    } cases[] = {
        {"a combo box",
         [](QWidget &window) {
             auto *picker = new QComboBox(&window);
             picker->addItems({QStringLiteral("删除时间"), QStringLiteral("原日期")});
             return static_cast<QWidget *>(picker);
         }},
        {"a slider", [](QWidget &window) { return static_cast<QWidget *>(new QSlider(Qt::Horizontal, &window)); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        QWidget window;
        auto *column = new QVBoxLayout(&window);
        column->setContentsMargins(24, 24, 24, 24);
        auto *field = new QLineEdit(&window);
        column->addWidget(field);
        QWidget *control = c.make(window);
        column->addWidget(control);
        column->addStretch(1);
        window.resize(320, 200);
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        field->setFocus(Qt::OtherFocusReason);
        QCoreApplication::processEvents();
        const QImage unfocused = window.grab().toImage();
        keyTo(*control);
        EXPECT_TRUE(ringAround(*control, unfocused));
    }
}

// An alert with three long choices widens to show each whole with its padding, and keeps the
// margin its texts keep from its edges, so the ring of a focused choice stays clear of them.
TEST(DSFocusRingTest, AnAlertWidensForThreeLongChoicesAndKeepsItsMargins)
{
    ApplicationStyleScope style;
    DSAlert alert(QStringLiteral("删除标签「读书」"), QStringLiteral("「读书」下有 12 条笔记。"));
    const QList<QAbstractButton *> choices{
        alert.addChoice(QStringLiteral("仅删除标签"), QMessageBox::DestructiveRole),
        alert.addChoice(QStringLiteral("删除标签和 12 条笔记"), QMessageBox::DestructiveRole),
        alert.addChoice(QStringLiteral("取消"), QMessageBox::RejectRole)};
    alert.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&alert));
    QCoreApplication::processEvents();
    const QLabel *title = alert.findChild<QLabel *>(QStringLiteral("qt_msgbox_label"));
    ASSERT_TRUE(title);
    const int margin = title->mapTo(&alert, QPoint(0, 0)).x();
    for (QAbstractButton *choice : choices) {
        SCOPED_TRACE(choice->text().toStdString());
        EXPECT_GE(choice->width(), choice->sizeHint().width()) << "squeezed";
        const QRect box(choice->mapTo(&alert, QPoint(0, 0)), choice->size());
        EXPECT_GE(box.left(), margin);
        EXPECT_LE(box.right(), alert.width() - 1 - margin);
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
