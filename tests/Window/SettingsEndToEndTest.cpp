#include "Settings/AppVersionHistoryView.h"
#include "Settings/AppearanceTab.h"
#include "Settings/SettingsBlocks.h"
#include "Settings/SettingsSheet.h"
#include "Settings/VersionBadge.h"
#include "WindowEndToEndFixture.h"

#include <QSlider>

namespace {

class SettingsEndToEndTest : public WindowEndToEndTest {};

} // namespace

TEST_F(SettingsEndToEndTest, TheGearOpensTheSheetAndASliderMoveIsWrittenHalfASecondLater)
{
    ASSERT_NO_FATAL_FAILURE(showWindow());
    SettingsSheet *sheet = openSettingsSheet();
    ASSERT_NE(sheet, nullptr);
    auto *appearance = qobject_cast<AppearanceTab *>(sheet->page(SettingsTab::appearance));
    ASSERT_NE(appearance, nullptr);
    const QString file = QStringLiteral("_config/display-config.yaml");
    root.write(file, QByteArray());
    appearance->bodySizeRow()->slider()->setValue(19);
    EXPECT_EQ(app->configuration().displayConfig.bodyFontSize, 19);
    const auto saved = [this] {
        try {
            const std::optional<DisplayConfig> stored = app->configStore().load<DisplayConfig>(
                QStringLiteral("display-config.yaml"));
            return stored && stored->bodyFontSize == 19;
        } catch (const std::exception &) {
            return false;
        }
    };
    EXPECT_FALSE(saved());
    waitUntil(saved, "the display settings are saved");

    QTest::keyClick(sheet, Qt::Key_Escape);
    waitUntil([&] { return !window().scene().isSettingsShown(); }, "the sheet closes");
}

TEST_F(SettingsEndToEndTest, TheBadgeInTheBottomLeftCornerOpensTheReleaseNotes)
{
    ASSERT_NO_FATAL_FAILURE(showWindow());
    auto *badge = window().findChild<VersionBadge *>();
    ASSERT_NE(badge, nullptr);
    EXPECT_TRUE(badge->isVisible());
    const QRect inWindow(badge->mapTo(&window(), QPoint(0, 0)), badge->size());
    EXPECT_EQ(inWindow.left(), 12);
    EXPECT_EQ(window().centralWidget()->height() - badge->geometry().bottom() - 1, 10);
    badge->click();
    AppVersionHistoryView *notes = nullptr;
    waitUntil(
        [&] {
            notes = window().findChild<AppVersionHistoryView *>();
            return notes && notes->isVisible();
        },
        "the release notes open");
    ASSERT_NE(notes, nullptr);
    EXPECT_EQ(notes->cards().size(), 3);
}
