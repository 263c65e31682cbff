#include "Core/Ui/VirtualRowArea.h"
#include "Editor/Card/MemoCardView.h"
#include "Editor/DayFeed/ComposerView.h"
#include "Editor/TextViews/QuickInputTextView.h"
#include "Editor/DayFeed/DayFeedView.h"
#include "Editor/DayFeed/MemoFeedView.h"
#include "Window/MainWindow.h"
#include "Window/SpotlightRow.h"
#include "Window/ToolbarSearchField.h"
#include "support/ButtonPress.h"
#include "support/ClickedButtons.h"
#include "Window/ContentView.h"
#include "Window/SpotlightLayer.h"
#include "Window/SpotlightSearchModel.h"
#include "Window/SpotlightSearchView.h"
#include "Window/WindowEndToEndFixture.h"

#include <QLineEdit>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTextEdit>
#include <functional>
#include <string>

namespace {

// The search palette over the real window's feed of thirty memos.
class SpotlightEndToEndTest : public WindowEndToEndTest {
protected:
    void SetUp() override
    {
        for (int i = 1; i <= 30; ++i)
            StorageTestKit::put(root, today, StorageTestKit::memo(i, QStringLiteral("东京 第 %1 条").arg(i)));
        ASSERT_NO_FATAL_FAILURE(showWindow());
        auto *feed = window().content()->findChild<DayFeedView *>();
        ASSERT_NE(feed, nullptr);
        waitUntil([feed] { return feed->controller().rowCount() == 30; }, "the feed's memos");
        area = feed->feed()->area();
        area->verticalScrollBar()->setValue(300);
    }

    // The focus on the feed under the palette, where it stands now.
    void focusTheFeed()
    {
        area->setFocus(Qt::MouseFocusReason);
        QCoreApplication::processEvents();
        scrolled = area->verticalScrollBar()->value();
    }

    // The palette opened, then a query with several hits; the panel, or null.
    SpotlightSearchView *openPalette()
    {
        window().content()->controller().toggleSpotlight();
        SpotlightLayer *layer = window().content()->spotlightLayer();
        if (!layer || !layer->isShown() || !layer->panel())
            return nullptr;
        SpotlightSearchView *panel = layer->panel();
        panel->queryField()->insert(QStringLiteral("东京"));
        waitUntil([panel] { return panel->model()->totalRows() >= 3; }, "the hits");
        return panel;
    }

    bool paletteShown() { return window().content()->controller().isSpotlightShown(); }
    DayFeedView *feed() { return window().content()->findChild<DayFeedView *>(); }
    QTextEdit *composer() { return feed()->composer()->editor(); }
    // A card the feed shows whole.
    QWidget *shownCard()
    {
        const QRect view(area->viewport()->mapToGlobal(QPoint(0, 0)), area->viewport()->size());
        for (MemoCardView *card : area->findChildren<MemoCardView *>())
            if (card->isVisible() && view.contains(QRect(card->mapToGlobal(QPoint(0, 0)), card->size())))
                return card;
        return nullptr;
    }
    // A click on the palette's backdrop over `widget`, which lies under it, beside the panel.
    void clickOver(QWidget *widget)
    {
        SpotlightLayer *layer = window().content()->spotlightLayer();
        for (int x = 8; x < widget->width(); x += 8) {
            const QPoint at = layer->mapFromGlobal(widget->mapToGlobal(QPoint(x, widget->height() / 2)));
            if (!layer->panel()->geometry().contains(at)) {
                QTest::mouseClick(layer, Qt::LeftButton, {}, at);
                return;
            }
        }
        ADD_FAILURE() << "the panel covers the whole width";
    }

    VirtualRowArea *area = nullptr;
    int scrolled = 0;
};

// Up, Down and Escape act on the palette wherever the focus is in the window, here on the
// feed under it, which neither scrolls nor takes the keys.
TEST_F(SpotlightEndToEndTest, ArrowsAndEscapeActOnThePaletteFromOutsideItsPanel)
{
    SpotlightSearchView *panel = openPalette();
    ASSERT_NE(panel, nullptr);
    focusTheFeed();
    QTest::keyClick(area, Qt::Key_Down);
    QTest::keyClick(area, Qt::Key_Down);
    EXPECT_EQ(panel->model()->selection(), 2);
    QTest::keyClick(area, Qt::Key_Up);
    EXPECT_EQ(panel->model()->selection(), 1);
    EXPECT_EQ(area->verticalScrollBar()->value(), scrolled);
    QTest::keyClick(area, Qt::Key_Escape);
    EXPECT_FALSE(paletteShown());
}

// Tab and Shift+Tab go round the palette's own controls, from the query field and from the
// feed under it alike; nothing under the palette takes the focus or scrolls to it.
TEST_F(SpotlightEndToEndTest, TabAndShiftTabStayInThePalette)
{
    SpotlightSearchView *panel = openPalette();
    ASSERT_NE(panel, nullptr);
    focusTheFeed();
    for (const Qt::Key key : {Qt::Key_Tab, Qt::Key_Backtab}) {
        SCOPED_TRACE(key == Qt::Key_Tab ? "Tab" : "Shift+Tab");
        panel->queryField()->setFocus(Qt::OtherFocusReason);
        int presses = 0;
        // The query field, its clear button and every row.
        const int stops = int(panel->rows().size()) + 2;
        do {
            QTest::keyClick(QApplication::focusWidget(), key);
            ASSERT_TRUE(panel->isAncestorOf(QApplication::focusWidget())) << "press " << presses;
        } while (++presses < stops + 1 && QApplication::focusWidget() != panel->queryField());
        EXPECT_EQ(QApplication::focusWidget(), panel->queryField()) << "round to the query field";
        EXPECT_EQ(presses, stops) << "past every other control of the palette";
    }
    area->setFocus(Qt::MouseFocusReason);
    QTest::keyClick(area, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), panel->queryField()) << "from under the palette into it";
    EXPECT_EQ(area->verticalScrollBar()->value(), scrolled);
    EXPECT_TRUE(paletteShown());
}

// However the palette closes, the keys typed next go where the user had them before it
// opened, here the composer; a click on the backdrop gives them to what it would have
// focused under it: the composer when it lies there, the feed's page for a card, never the
// toolbar's search field the window's Tab order comes to next.
TEST_F(SpotlightEndToEndTest, ClosingThePaletteGivesTheKeysBack)
{
    const struct {
        const char *what;
        // Where the user types before the palette opens.
        bool inSearchField;
        std::function<void()> close;
        // The keys land in the composer; else in no field.
        bool intoComposer;
    } ways[] = {
        {"Escape", false, [] { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape); }, true},
        {"a click on the composer", false, [this] { clickOver(composer()); }, true},
        {"a click on the composer, from the toolbar's search field", true, [this] { clickOver(composer()); }, true},
        {"a click on a card", false, [this] {
             QWidget *card = shownCard();
             ASSERT_NE(card, nullptr);
             clickOver(card);
         }, false},
    };
    for (const auto &way : ways) {
        SCOPED_TRACE(way.what);
        ClickedButtons::typingAtTheEnd(*composer());
        composer()->insertPlainText(QStringLiteral("写"));
        if (way.inSearchField)
            window().searchField()->field()->setFocus(Qt::MouseFocusReason);
        ASSERT_NE(openPalette(), nullptr);
        way.close();
        ASSERT_FALSE(paletteShown());
        const QString written = composer()->toPlainText();
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &window(), Qt::Key_W);
        QCoreApplication::processEvents();
        EXPECT_TRUE(window().searchField()->field()->text().isEmpty());
        EXPECT_FALSE(feed()->controller().searchQuery().has_value());
        if (way.intoComposer) {
            EXPECT_EQ(QApplication::focusWidget(), composer());
            EXPECT_EQ(composer()->toPlainText(), written + QStringLiteral("w"));
        } else {
            EXPECT_EQ(composer()->toPlainText(), written);
            EXPECT_FALSE(ButtonPress::takesKeys(QApplication::focusWidget()))
                << ButtonPress::describe(QApplication::focusWidget());
        }
        composer()->clear();
    }
}

// A row Tab or Shift+Tab reaches is a button like every other: Space or Return opens it, and
// the palette closes onto its memo.
TEST_F(SpotlightEndToEndTest, SpaceOrReturnOpensTheRowTabReached)
{
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Space}) {
        SCOPED_TRACE(key == Qt::Key_Return ? "Return" : "Space");
        SpotlightSearchView *panel = openPalette();
        ASSERT_NE(panel, nullptr);
        QTest::keyClick(panel->queryField(), Qt::Key_Backtab, Qt::ShiftModifier);
        auto *row = qobject_cast<SpotlightRow *>(QApplication::focusWidget());
        ASSERT_NE(row, nullptr) << ButtonPress::describe(QApplication::focusWidget());
        ASSERT_EQ(row, panel->rows().last());
        const SearchIndex::SearchResult hit = panel->model()->results().last();
        QSignalSpy targeted(&window().content()->controller(), &MainWindowController::targetMemoKeyChanged);
        QTest::keyClick(row, key);
        EXPECT_FALSE(paletteShown());
        EXPECT_GE(targeted.count(), 1);
        EXPECT_TRUE(window().content()->controller().targetMemoKey().value_or(QString()).endsWith(
            QStringLiteral("_%1").arg(hit.seqNumber)));
    }
}

} // namespace
