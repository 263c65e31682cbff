/*
 * Shows the main window once per theme over a data root seeded with five memos, compares sampled
 * pixels with that theme's palette, then types a query and checks the kind and order of the rows
 * found. The fixture writes the memos before the test body runs. Its index, startup object and
 * manual clock serve every pass of the loop, while each pass builds a new window from a services
 * record that points at them.
 */
#include "Core/Storage/DayStore.h"
#include "Core/Storage/Search/SearchIndex.h"
#include "Core/Storage/StartupCoordinator.h"
#include "DesignSystem/DS.h"
#include "DesignSystem/DSTransitionOverlay.h"
#include "Window/MainWindow.h"
#include "Window/SpotlightLayer.h"
#include "Window/SpotlightResultRow.h"
#include "Window/SpotlightTagRow.h"
#include "support/ManualScheduler.h"
#include "support/TempRoot.h"

#include <QDir>
#include <QLineEdit>
#include <QTest>
#include <QToolBar>
#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

// Each theme paints the window in its own colours, and the palette over the feed finds
// tags and memos of a real data root. With ZAVELO_WINDOW_SCREENSHOTS set to a folder, the
// window is also saved there as "window-<theme>.png" and "window-<theme>-palette.png".
class WindowScreenshotTest : public ::testing::Test {
protected:
    WindowScreenshotTest()
    {
        // The store lives only for this constructor body, so all memos are written before a window
        // exists.
        DayStore store{DiskPaths(root.path())};
        const struct {
            int day;
            const char *body;
            const char *tag;
        } memos[] = {
            {3, "东京的早晨很安静，去筑地吃了玉子烧。\n下午在上野公园散步。", "旅行/东京"},
            {4, "在东京塔下等日落，风很大。", "旅行/东京"},
            {8, "整理了旅行照片，挑了二十张做相册。", "旅行"},
            {12, "旅居大理第三周：洱海边的咖啡馆适合写东西。", "旅居"},
            {15, "读完《东京漫步》，记下几条想去的小巷。", "读书"},
        };
        for (const auto &memo : memos)
            store.createMemo(QDate(2024, 5, memo.day),
                             {QString::fromUtf8(memo.body), {QString::fromUtf8(memo.tag)}, {}, {}, QStringLiteral("09:30")});
    }
    // The theme is stored outside the fixture, so it is put back here, which also happens when a
    // failed ASSERT leaves the test early.
    ~WindowScreenshotTest() override { DS::Theme::store(DS::Theme::morning); }

    // Without the variable nothing is written. A failed save marks the test as failed but returns
    // only from this helper, so the caller goes on.
    static void save(const QImage &image, const QString &name)
    {
        const QString folder = qEnvironmentVariable("ZAVELO_WINDOW_SCREENSHOTS");
        if (!folder.isEmpty()) {
            ASSERT_TRUE(image.save(QDir(folder).filePath(name)));
        }
    }

    // The point counts image pixels, which match widget coordinates at a device pixel ratio of 1.
    // Callers upper-case the expected name as well, so letter case cannot cause a mismatch.
    static QString hexAt(const QImage &image, QPoint point) { return image.pixelColor(point).name().toUpper(); }

    // Must stay declared before the index, whose initialiser reads its path; members are built in
    // order of declaration.
    TempRoot root;
    SearchIndex index{DiskPaths(root.path())};
    StartupCoordinator startup;
    ManualScheduler clock;
};

TEST_F(WindowScreenshotTest, BothThemesPaintTheirColoursAndThePaletteFindsTagsThenMemos)
{
    for (const DS::Theme theme : DS::Theme::allCases()) {
        // Stored before the window is constructed, so that the window is built and painted under
        // this theme.
        DS::Theme::store(theme);
        MainWindow::Services services;
        services.searchIndex = &index;
        services.startup = &startup;
        services.scheduler = clock.scheduler();
        MainWindow window(services);
        window.resize(1200, 760);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        QApplication::processEvents();

        const DS::Palette &palette = theme.palette();
        const QImage plain = window.grab().toImage();
        // The grab covers the whole window, toolbar included, so sample points inside the content
        // are shifted by its origin. With a content area starting at (0, 40), the sidebar sample
        // (140, 300) is read at (140, 340).
        const QPoint origin = window.content()->mapTo(&window, QPoint(0, 0));
        EXPECT_EQ(hexAt(plain, origin + QPoint(140, 300)), palette.sidebarBackground.name().toUpper()) << theme.id().toStdString();
        EXPECT_EQ(hexAt(plain, origin + QPoint(700, 300)), palette.appBackground.name().toUpper()) << theme.id().toStdString();
        const QToolBar *toolbar = window.findChild<QToolBar *>();
        EXPECT_EQ(hexAt(plain, toolbar->geometry().center() - QPoint(200, 0)), palette.appBackground.name().toUpper());
        save(plain, QStringLiteral("window-%1.png").arg(theme.id()));

        window.content()->controller().toggleSpotlight();
        SpotlightLayer *layer = window.content()->spotlightLayer();
        ASSERT_NE(layer, nullptr);
        ASSERT_NE(layer->panel(), nullptr);
        layer->panel()->queryField()->insert(QStringLiteral("#旅 东京"));
        // Time on the manual clock moves only here. The rows are then awaited in the real event
        // loop.
        clock.advance(200ms);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !layer->panel()->rows().isEmpty(); }, 10000));
        const QList<SpotlightRow *> rows = layer->panel()->rows();
        // Three tags contain 旅, and two memos, those of days 3 and 4, have such a tag and 东京 in
        // their body, which makes 3 + 2 = 5 rows. Day 15 also names 东京, but its tag is 读书. The
        // assertion also guards the indexing below.
        ASSERT_EQ(rows.size(), 5);
        EXPECT_EQ(qobject_cast<SpotlightTagRow *>(rows[0])->tag(), QStringLiteral("旅居"));
        EXPECT_EQ(qobject_cast<SpotlightTagRow *>(rows[1])->tag(), QStringLiteral("旅行"));
        EXPECT_EQ(qobject_cast<SpotlightTagRow *>(rows[2])->tag(), QStringLiteral("旅行/东京"));
        EXPECT_NE(qobject_cast<SpotlightResultRow *>(rows[3]), nullptr);
        EXPECT_NE(qobject_cast<SpotlightResultRow *>(rows[4]), nullptr);

        // Let the palette's fade-in end before taking the picture.
        ASSERT_TRUE(QTest::qWaitFor([&] { return layer->transition() == nullptr; }, 5000));
        // The panel settles its geometry through queued layout requests; on a busy machine
        // that can take a few event-loop turns after the fade ends.
        QImage withPalette;
        QString panelColour;
        // Each poll takes a new picture, and the last one is kept for the message and the file. A
        // timeout is only an EXPECT failure, so the picture that shows the problem is still saved.
        const bool panelDrawn = QTest::qWaitFor([&] {
            withPalette = window.grab().toImage();
            panelColour = hexAt(withPalette, layer->panel()->mapTo(&window, QPoint(360, 8)));
            return panelColour == palette.cardBackground.name().toUpper();
        }, 5000);
        EXPECT_TRUE(panelDrawn) << theme.id().toStdString() << " panel drawn as " << panelColour.toStdString();
        save(withPalette, QStringLiteral("window-%1-palette.png").arg(theme.id()));
    }
}

} // namespace
