#include "Core/Ui/VirtualRowArea.h"
#include "Editor/DayFeed/DayFeedView.h"
#include "Editor/DayFeed/MemoFeedView.h"
#include "Window/ContentView.h"
#include "Window/SpotlightLayer.h"
#include "Window/SpotlightSearchModel.h"
#include "Window/SpotlightSearchView.h"
#include "Window/WindowEndToEndFixture.h"

#include <QLineEdit>
#include <QScrollBar>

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
        do {
            QTest::keyClick(QApplication::focusWidget(), key);
            ASSERT_TRUE(panel->isAncestorOf(QApplication::focusWidget())) << "press " << presses;
        } while (++presses < 6 && QApplication::focusWidget() != panel->queryField());
        EXPECT_EQ(QApplication::focusWidget(), panel->queryField()) << "round to the query field";
        EXPECT_GT(presses, 1) << "past another control of the palette";
    }
    area->setFocus(Qt::MouseFocusReason);
    QTest::keyClick(area, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), panel->queryField()) << "from under the palette into it";
    EXPECT_EQ(area->verticalScrollBar()->value(), scrolled);
    EXPECT_TRUE(paletteShown());
}

} // namespace
