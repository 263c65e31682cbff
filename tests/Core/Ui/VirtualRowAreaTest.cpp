#include "Core/Ui/VirtualRowArea.h"
#include "Core/Extensions/RowHeightTree.h"

#include <QApplication>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <functional>
#include <gtest/gtest.h>

namespace {

TEST(RowHeightTreeTest, MapsOffsetsToRowsAndBack)
{
    RowHeightTree tree;
    tree.assign({10, 0, 30, 5, 20});
    EXPECT_EQ(tree.total(), 65);
    const struct {
        int row;
        qint64 offset;
    } offsets[] = {{0, 0}, {1, 10}, {2, 10}, {3, 40}, {4, 45}, {5, 65}};
    for (const auto &expected : offsets)
        EXPECT_EQ(tree.offsetOf(expected.row), expected.offset) << "row " << expected.row;

    const struct {
        qint64 offset;
        int row;
    } rows[] = {{-5, 0}, {0, 0}, {9, 0}, {10, 2}, {39, 2}, {40, 3}, {44, 3}, {45, 4}, {64, 4}, {1000, 4}};
    for (const auto &expected : rows)
        EXPECT_EQ(tree.rowAt(expected.offset), expected.row) << "offset " << expected.offset;

    tree.setHeight(0, 50);
    EXPECT_EQ(tree.total(), 105);
    EXPECT_EQ(tree.offsetOf(4), 85);
    EXPECT_EQ(tree.rowAt(49), 0);
    EXPECT_EQ(tree.rowAt(50), 2);
    EXPECT_EQ(RowHeightTree().rowAt(0), -1);
}

// Every prefix of a large tree agrees with a plain running sum, after updates too.
TEST(RowHeightTreeTest, AgreesWithARunningSumOnALargeList)
{
    QList<int> heights;
    for (int i = 0; i < 1000; ++i)
        heights.append(20 + (i * 37) % 90);
    RowHeightTree tree;
    tree.assign(heights);
    for (int i = 0; i < 1000; i += 7) {
        heights[i] += 13;
        tree.setHeight(i, heights[i]);
    }
    qint64 sum = 0;
    for (int row = 0; row < 1000; ++row) {
        ASSERT_EQ(tree.offsetOf(row), sum);
        ASSERT_EQ(tree.rowAt(sum), row);
        ASSERT_EQ(tree.rowAt(sum + heights[row] - 1), row);
        sum += heights[row];
    }
}

// Rows of fixed heights given by the test; each built widget is a label of that height.
class FixedRows : public VirtualRowArea::Source {
public:
    QList<qint64> identities;
    QHash<qint64, int> heights;
    int created = 0;
    QList<int> bound;
    // How often the area asked for a row's identity or estimated height.
    mutable int asked = 0;

    int rowCount() const override { return int(identities.size()); }
    qint64 rowIdentity(int row) const override
    {
        ++asked;
        return identities.at(row);
    }
    int rowKind(int) const override { return 0; }
    QWidget *createRow(int, QWidget *parent) override
    {
        ++created;
        return new QLabel(parent);
    }
    void bindRow(QWidget *widget, int row) override
    {
        bound.append(row);
        auto *label = static_cast<QLabel *>(widget);
        label->setText(QString::number(identities.at(row)));
        label->setFixedHeight(heights.value(identities.at(row), 80));
    }
    int estimatedHeight(int) const override
    {
        ++asked;
        return 100;
    }

    void fill(int count)
    {
        identities.clear();
        for (int i = 0; i < count; ++i)
            identities.append(i);
    }
};

class VirtualRowAreaTest : public ::testing::Test {
protected:
    VirtualRowAreaTest()
    {
        area.setAnimated(false);
        area.resize(400, 600);
        area.show();
    }

    // The row whose widget sits at the top of the visible area, and where it sits.
    std::pair<qint64, int> topRowOnScreen() const
    {
        const int row = area.firstVisibleRow();
        return {rows.identities.at(row), area.widgetForRow(row)->y()};
    }

    FixedRows rows;
    VirtualRowArea area{rows};
};

TEST_F(VirtualRowAreaTest, BuildsWidgetsOnlyNearTheVisibleAreaOfAHundredThousandRows)
{
    rows.fill(100000);
    area.reload();
    const int bound = 2 * (600 + 2 * 300) / (80 + area.spacing().row) + 4;
    EXPECT_LE(area.liveWidgetCount(), bound);
    // Every row is measured at 80 once built; the content spans all rows.
    EXPECT_EQ(area.heights().count(), 100000);

    for (const int target : {50000, 12345, 0}) {
        area.scrollToRow(target, VirtualRowArea::Alignment::top);
        EXPECT_EQ(area.firstVisibleRow(), target);
        // The first row at the top shows the list's top margin above it.
        EXPECT_EQ(area.widgetForRow(target)->y(), target == 0 ? area.spacing().vertical : 0) << target;
        EXPECT_LE(area.liveWidgetCount(), bound) << target;
    }
    area.scrollToRow(99999, VirtualRowArea::Alignment::bottom);
    EXPECT_EQ(area.lastVisibleRow(), 99999);
    EXPECT_LE(area.liveWidgetCount(), bound);
    EXPECT_LE(rows.created, bound);
}

TEST_F(VirtualRowAreaTest, AlignsARowToTheBottomAndToTheCentre)
{
    rows.fill(200);
    area.reload();
    area.scrollToRow(150, VirtualRowArea::Alignment::bottom);
    QWidget *row = area.widgetForRow(150);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->geometry().bottom() + 1, area.viewport()->height());
    area.scrollToRow(100, VirtualRowArea::Alignment::center);
    row = area.widgetForRow(100);
    EXPECT_NEAR(row->geometry().center().y(), area.viewport()->height() / 2, 1);
}

// Rows above the top one grow once measured (or are added); the top row stays put.
TEST_F(VirtualRowAreaTest, KeepsTheTopRowInPlaceWhenRowsAboveChange)
{
    rows.fill(300);
    area.reload();
    area.scrollToRow(120, VirtualRowArea::Alignment::top);
    area.verticalScrollBar()->setValue(area.verticalScrollBar()->value() + 30);
    const auto before = topRowOnScreen();

    for (int i = 0; i < 100; ++i)
        rows.heights.insert(i, 140);
    rows.identities.prepend(-7);
    area.reload();
    EXPECT_EQ(topRowOnScreen(), before);
}

// A reload rebinds the widgets of rows that stay; only rows not there before slide in.
TEST_F(VirtualRowAreaTest, ReloadKeepsWidgetsOfRemainingRowsAndSlidesInOnlyNewOnes)
{
    rows.fill(5);
    area.reload();
    EXPECT_TRUE(area.enteredAtLastReload().isEmpty());
    QWidget *third = area.widgetForRow(2);

    rows.identities.prepend(42);
    area.reload();
    EXPECT_EQ(area.enteredAtLastReload(), QSet<qint64>{42});
    EXPECT_EQ(area.widgetForRow(3), third);
    EXPECT_EQ(static_cast<QLabel *>(third)->text(), QStringLiteral("2"));
}

// A reload makes at once only the rows that show (and one beyond); the other rows beyond the
// visible area follow on later turns of the event loop, so that no single turn makes them all.
TEST_F(VirtualRowAreaTest, MakesRowsBeyondTheVisibleAreaOnLaterTurns)
{
    rows.fill(100);
    area.reload();
    const int lastOnScreen = area.lastVisibleRow();
    EXPECT_LE(rows.created, lastOnScreen + 2);
    EXPECT_LE(area.builtRows().constLast(), lastOnScreen + 1);

    int turns = 0;
    for (int created = -1; created != rows.created && turns < 50; ++turns) {
        created = rows.created;
        QCoreApplication::processEvents();
    }
    EXPECT_GT(turns, 2);
    // In the end the rows within the overscan below the visible area are made too, and the
    // visible area has not moved.
    EXPECT_NE(area.widgetForRow(lastOnScreen + 3), nullptr);
    EXPECT_EQ(area.firstVisibleRow(), 0);
    EXPECT_EQ(area.widgetForRow(0)->y(), area.spacing().vertical);
}

// A change of a few rows in a long list asks the source about those rows alone, keeps the
// widgets of every row that stays and the top visible row where it was, and fades in only
// the rows that arrived; seen from the top, a row arriving above the first shows.
TEST_F(VirtualRowAreaTest, SplicingAFewRowsOfALongListAsksOnlyForThem)
{
    QSet<qint64> appended;
    for (int i = 0; i < 50; ++i)
        appended.insert(200000 + i);
    const struct {
        const char *name;
        ListSplices splices;
        std::function<void(QList<qint64> &)> change;
        QSet<qint64> entered;
    } cases[] = {
        {"one row above", {{0, 0, 1}}, [](QList<qint64> &ids) { ids.prepend(-1); }, {-1}},
        {"one row gone above", {{10, 1, 0}}, [](QList<qint64> &ids) { ids.removeAt(10); }, {}},
        {"one row replaced", {{20, 1, 1}}, [](QList<qint64> &ids) { ids[20] = -2; }, {-2}},
        {"a row above and the last row gone",
         {{0, 0, 1}, {100000, 1, 0}},
         [](QList<qint64> &ids) {
             ids.prepend(-3);
             ids.removeLast();
         },
         {-3}},
        {"rows appended",
         {{100000, 0, 50}},
         [](QList<qint64> &ids) {
             for (int i = 0; i < 50; ++i)
                 ids.append(200000 + i);
         },
         appended},
    };
    for (const auto &example : cases) {
        SCOPED_TRACE(example.name);
        rows.fill(100000);
        area.reload(VirtualRowArea::ReloadPosition::top);
        area.scrollToRow(5000, VirtualRowArea::Alignment::top);
        area.verticalScrollBar()->setValue(area.verticalScrollBar()->value() + 30);
        for (int turn = 0; turn < 20; ++turn)
            QCoreApplication::processEvents();
        const auto before = topRowOnScreen();
        QHash<qint64, QWidget *> widgets;
        for (const int row : area.builtRows())
            widgets.insert(rows.identities.at(row), area.widgetForRow(row));

        example.change(rows.identities);
        rows.asked = 0;
        const int created = rows.created;
        area.spliceRows(example.splices);

        EXPECT_LE(rows.asked, 2 * 50);
        EXPECT_EQ(area.heights().count(), rows.identities.size());
        EXPECT_EQ(topRowOnScreen(), before);
        // The rows on screen keep their widgets, bound to what they show now.
        for (int row = area.firstVisibleRow(); row <= area.lastVisibleRow(); ++row) {
            const qint64 identity = rows.identities.at(row);
            ASSERT_NE(area.widgetForRow(row), nullptr) << identity;
            if (!example.entered.contains(identity)) {
                EXPECT_EQ(area.widgetForRow(row), widgets.value(identity)) << identity;
            }
            EXPECT_EQ(static_cast<QLabel *>(area.widgetForRow(row))->text(), QString::number(identity));
        }
        EXPECT_LE(rows.created, created + 1);
        EXPECT_EQ(area.enteredAtLastReload(), example.entered);
        // The offsets agree with the rows as a whole list.
        EXPECT_EQ(area.rowTop(1) - area.rowTop(0), area.heights().height(0));
    }

    rows.fill(1000);
    area.reload(VirtualRowArea::ReloadPosition::top);
    rows.identities.prepend(-9);
    area.spliceRows({{0, 0, 1}});
    EXPECT_EQ(area.firstVisibleRow(), 0);
    EXPECT_EQ(area.widgetForRow(0)->y(), area.spacing().vertical);
    EXPECT_EQ(area.enteredAtLastReload(), QSet<qint64>{-9});

    // Splices that do not describe the source's rows reload them all.
    rows.identities.append(-10);
    rows.asked = 0;
    area.spliceRows({{5, 1, 0}});
    EXPECT_EQ(rows.asked, 2 * int(rows.identities.size()));
    EXPECT_EQ(area.heights().count(), rows.identities.size());
}

TEST(RowHeightTreeTest, SplicesRowsAndKeepsTheSums)
{
    RowHeightTree tree;
    tree.assign({10, 20, 30, 40});
    tree.splice(1, 2, {5, 6, 7});
    EXPECT_EQ(tree.count(), 5);
    EXPECT_EQ(tree.total(), 10 + 5 + 6 + 7 + 40);
    EXPECT_EQ(tree.offsetOf(4), 28);
    EXPECT_EQ(tree.rowAt(28), 4);
    tree.splice(0, 3, {});
    EXPECT_EQ(tree.count(), 2);
    EXPECT_EQ(tree.offsetOf(1), 7);
    EXPECT_EQ(tree.total(), 47);
    tree.splice(0, 1, {17});
    EXPECT_EQ(tree.offsetOf(1), 17);
    EXPECT_EQ(tree.total(), 57);
    EXPECT_EQ(tree.rowAt(17), 1);
}

} // namespace

// A row holding the keyboard focus, scrolled away and taken for reuse: the focus stays in the
// list's place, not on the field after the list, so letters typed then go nowhere, while the
// page keys still scroll the list.
TEST(VirtualRowAreaFocusTest, ARowTakenForReuseKeepsTheFocusInTheListsPlace)
{
    FixedRows rows;
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *list = new VirtualRowArea(rows, &window);
    list->setAnimated(false);
    layout->addWidget(list);
    window.resize(400, 600);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    rows.fill(1000);
    list->reload();
    // After the rows in the tab chain, as the window's search field is after the feed's.
    auto *field = new QLineEdit(&window);
    layout->addWidget(field);
    field->show();
    QWidget *first = list->widgetForRow(0);
    first->setFocusPolicy(Qt::StrongFocus);
    first->setFocus(Qt::MouseFocusReason);

    list->scrollToRow(500, VirtualRowArea::Alignment::top);
    ASSERT_EQ(list->widgetForRow(0), nullptr) << "the row's widget is kept for reuse";
    EXPECT_NE(QApplication::focusWidget(), field);
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("xy "));
    EXPECT_EQ(field->text(), QString());
    const int scrolled = list->verticalScrollBar()->value();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_PageDown);
    EXPECT_GT(list->verticalScrollBar()->value(), scrolled);
}

// A control Tab reaches in a row built beyond the visible ones scrolls into view: a focus off
// screen shows nowhere.
TEST(VirtualRowAreaFocusTest, TabIntoARowBuiltBeyondTheVisibleOnesScrollsItIntoView)
{
    FixedRows rows;
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *list = new VirtualRowArea(rows, &window);
    list->setAnimated(false);
    layout->addWidget(list);
    window.resize(400, 600);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    rows.fill(1000);
    list->reload();
    // The rows beyond the visible ones come one per turn.
    for (int turn = 0; turn < 8; ++turn)
        QCoreApplication::processEvents();
    const QRect view = list->viewport()->rect();
    const auto shown = [view](const QWidget *widget) { return view.contains(widget->geometry()); };
    int last = 0;
    while (list->widgetForRow(last + 1) && shown(list->widgetForRow(last + 1)))
        ++last;
    QWidget *visible = list->widgetForRow(last);
    QWidget *beyond = list->widgetForRow(last + 1);
    ASSERT_TRUE(visible && beyond) << "a row is built beyond the visible ones";
    for (QWidget *row : {visible, beyond})
        row->setFocusPolicy(Qt::StrongFocus);
    visible->setFocus(Qt::OtherFocusReason);

    QTest::keyClick(visible, Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), beyond);
    EXPECT_TRUE(shown(beyond)) << beyond->geometry().y() << " in a view " << view.height() << " high";
}

namespace {

// Rows of buttons 80 high, each named by its row's identity, in a window with a field before
// the list and one after it.
class ButtonRows : public VirtualRowArea::Source {
public:
    explicit ButtonRows(int count)
    {
        for (int i = 0; i < count; ++i)
            identities.append(i);
    }

    int rowCount() const override { return int(identities.size()); }
    qint64 rowIdentity(int row) const override { return identities.at(row); }
    int rowKind(int) const override { return 0; }
    QWidget *createRow(int, QWidget *parent) override
    {
        auto *button = new QPushButton(parent);
        button->setFocusPolicy(Qt::StrongFocus);
        return button;
    }
    void bindRow(QWidget *widget, int row) override
    {
        static_cast<QPushButton *>(widget)->setText(QString::number(identities.at(row)));
        widget->setFixedHeight(80);
    }
    int estimatedHeight(int) const override { return 80; }

    QList<qint64> identities;
};

class RowFocusWindow {
public:
    explicit RowFocusWindow(int rowCount, int height) : rows(rowCount)
    {
        auto *layout = new QVBoxLayout(&window);
        before = new QLineEdit(&window);
        layout->addWidget(before);
        list = new VirtualRowArea(rows, &window);
        list->setAnimated(false);
        layout->addWidget(list, 1);
        after = new QLineEdit(&window);
        layout->addWidget(after);
        window.resize(400, height);
        window.show();
        window.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
        list->reload();
    }

    // The row the focused button shows, or what else holds the focus.
    QString focused() const
    {
        QWidget *focus = QApplication::focusWidget();
        if (auto *button = qobject_cast<QPushButton *>(focus))
            return button->text();
        return focus == before ? QStringLiteral("before") : focus == after ? QStringLiteral("after") : QStringLiteral("?");
    }

    void press(Qt::Key key, int times = 1)
    {
        for (int i = 0; i < times; ++i)
            QTest::keyClick(QApplication::focusWidget(), key);
    }

    // Notches of the wheel over the list: down when negative.
    void wheel(int notches)
    {
        QWidget *view = list->viewport();
        const QPointF at = view->rect().center();
        for (int i = 0; i < std::abs(notches); ++i) {
            QWheelEvent event(at, view->mapToGlobal(at), QPoint(), QPoint(0, notches < 0 ? -120 : 120), Qt::NoButton,
                              Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(view, &event);
        }
        QCoreApplication::processEvents();
    }

    ButtonRows rows;
    QWidget window;
    QLineEdit *before = nullptr;
    VirtualRowArea *list = nullptr;
    QLineEdit *after = nullptr;
};

} // namespace

// Tab goes through the rows in their order, also after the widgets were taken for other rows:
// a row scrolled away with the focus and back, Tab goes on to the row after it and Shift+Tab
// to the one before, and the ends of the list lead out of it.
TEST(VirtualRowAreaFocusTest, TabGoesByTheRowsOrderAfterTheirWidgetsWereReused)
{
    const struct {
        const char *what;
        Qt::Key key;
        const char *lands;
    } cases[] = {{"Tab", Qt::Key_Tab, "4"}, {"Shift+Tab", Qt::Key_Backtab, "2"}};
    for (const auto &step : cases) {
        SCOPED_TRACE(step.what);
        RowFocusWindow shown(45, 360);
        shown.list->widgetForRow(0)->setFocus(Qt::TabFocusReason);
        shown.press(Qt::Key_Tab, 3);
        ASSERT_EQ(shown.focused(), QStringLiteral("3"));

        shown.wheel(-40);
        ASSERT_EQ(shown.list->widgetForRow(3), nullptr) << "the row's widget is taken for reuse";
        shown.wheel(40);
        ASSERT_EQ(shown.list->verticalScrollBar()->value(), 0);
        shown.press(step.key);
        EXPECT_EQ(shown.focused(), QString::fromLatin1(step.lands));
        // Where the user can see it.
        QWidget *focus = QApplication::focusWidget();
        EXPECT_TRUE(shown.list->viewport()->rect().contains(QRect(focus->pos(), focus->size())));
    }

    RowFocusWindow shown(45, 360);
    shown.list->widgetForRow(1)->setFocus(Qt::TabFocusReason);
    shown.press(Qt::Key_Backtab);
    EXPECT_EQ(shown.focused(), QStringLiteral("0"));
    shown.press(Qt::Key_Backtab, 2);
    EXPECT_EQ(shown.focused(), QStringLiteral("before")) << "the list's page, then the field before it";
    shown.list->scrollToRow(44, VirtualRowArea::Alignment::bottom);
    shown.list->widgetForRow(44)->setFocus(Qt::TabFocusReason);
    shown.press(Qt::Key_Tab);
    EXPECT_EQ(shown.focused(), QStringLiteral("after"));
}
