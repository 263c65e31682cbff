/*
 * Tests the settings sheet, the version badge and the release notes in a real window. A slider
 * move must change the configuration in memory at once and the YAML file only later, and the badge
 * must sit at fixed distances from the window's corner. The last test turns the wheel over sliders
 * and pickers, watching three things together: the setting, the page's scroll position and the
 * wheel events that reach the page's viewport.
 */
#include "Settings/AiTab.h"
#include "Settings/AppVersionHistoryView.h"
#include "Settings/AppearanceTab.h"
#include "Settings/SettingsBlocks.h"
#include "Settings/SettingsModel.h"
#include "Settings/SettingsSheet.h"
#include "Settings/VersionBadge.h"
#include "Settings/VoicePanel.h"
#include "WindowEndToEndFixture.h"

#include <QApplication>
#include <QComboBox>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QSpontaneKeyEvent>
#include <QWheelEvent>
#include <functional>

namespace {

class SettingsEndToEndTest : public WindowEndToEndTest {};

// Counts the wheel turns that reach a widget.
class WheelCounter : public QObject {
public:
    int count = 0;
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Wheel)
            ++count;
        // Returning false lets the event go on, so counting does not keep the page from scrolling.
        return false;
    }
};

// One notch of the wheel towards the user over the middle of `widget`, as the window
// system delivers it: only such a turn goes on to the widgets holding it.
void turnWheelOver(QWidget *widget)
{
    const QPointF at = widget->rect().center();
    // An angle delta of -120 is one notch of an ordinary wheel, and the negative sign means
    // towards the user. The pixel delta stays empty, as with a mouse that reports notches only.
    QWheelEvent event(at, widget->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QSpontaneKeyEvent::setSpontaneous(&event);
    // Goes straight to notify(), because sendEvent() would clear the spontaneous flag set above.
    qApp->notify(widget, &event);
}

} // namespace

TEST_F(SettingsEndToEndTest, TheGearOpensTheSheetAndASliderMoveIsWrittenHalfASecondLater)
{
    ASSERT_NO_FATAL_FAILURE(showWindow());
    SettingsSheet *sheet = openSettingsSheet();
    ASSERT_NE(sheet, nullptr);
    auto *appearance = qobject_cast<AppearanceTab *>(sheet->page(SettingsTab::appearance));
    ASSERT_NE(appearance, nullptr);
    const QString file = QStringLiteral("_config/display-config.yaml");
    // Empties the file first, so that a value found there later can only come from the slider
    // move.
    root.write(file, QByteArray());
    appearance->bodySizeRow()->slider()->setValue(19);
    EXPECT_EQ(app->configuration().displayConfig.bodyFontSize, 19);
    const auto saved = [this] {
        // A file that cannot be loaded yet counts as not saved, so the wait goes on instead of
        // ending in an exception.
        try {
            const std::optional<DisplayConfig> stored = app->configStore().load<DisplayConfig>(
                QStringLiteral("display-config.yaml"));
            return stored && stored->bodyFontSize == 19;
        } catch (const std::exception &) {
            return false;
        }
    };
    // Checked straight after the move: the value is already in the configuration but must not be
    // in the file.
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
    // QRect::bottom() is the last row inside the rectangle, hence the extra 1. In a central widget
    // 600 high, a badge whose bottom() is 589 leaves 600 - 589 - 1 = 10 pixels free.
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

// A wheel turned over the sheet's pages scrolls them: a slider or picker passing under the
// pointer keeps its setting, unless the user gave it the keyboard focus.
TEST_F(SettingsEndToEndTest, AWheelOverASliderOrPickerScrollsThePageUnlessItHasTheFocus)
{
    ASSERT_NO_FATAL_FAILURE(showWindow());
    SettingsSheet *sheet = openSettingsSheet();
    ASSERT_NE(sheet, nullptr);
    auto *appearance = qobject_cast<AppearanceTab *>(sheet->page(SettingsTab::appearance));
    ASSERT_NE(appearance, nullptr);
    sheet->model().selectTab(SettingsTab::ai);
    auto *voice = sheet->page(SettingsTab::ai)->findChild<VoicePanel *>();
    ASSERT_NE(voice, nullptr);
    // Returns a fresh copy on each call, so the readers in the table below see the setting as it
    // is at that moment.
    const auto configuration = [this] { return app->configuration(); };
    // Each case reads its setting as a string, which lets one loop compare a speed ratio, a voice
    // name and a font size alike.
    const struct {
        const char *what;
        SettingsTab tab;
        QWidget *widget;
        std::function<QString()> setting;
    } cases[] = {
        {"语速", SettingsTab::ai, voice->speedSlider(),
         [&] { return QString::number(configuration().ttsConfig.speedRatio); }},
        {"音色", SettingsTab::ai, voice->voicePicker(), [&] { return configuration().ttsConfig.voiceType; }},
        {"正文文字", SettingsTab::appearance, appearance->bodySizeRow()->slider(),
         [&] { return QString::number(configuration().displayConfig.bodyFontSize); }},
    };
    for (const auto &c : cases) {
        sheet->model().selectTab(c.tab);
        auto *page = qobject_cast<QScrollArea *>(sheet->page(c.tab));
        ASSERT_NE(page, nullptr) << c.what;
        // Starts from the top and scrolls only as far as the widget needs to be seen, which leaves
        // room below for the turn to scroll into.
        page->verticalScrollBar()->setValue(0);
        page->ensureWidgetVisible(c.widget);
        WheelCounter reachingPage;
        page->viewport()->installEventFilter(&reachingPage);
        const QString before = c.setting();
        const int scrolled = page->verticalScrollBar()->value();
        // At the bottom of its range the page could not move, and the check for a larger scroll
        // value would fail for the wrong reason.
        ASSERT_LT(scrolled, page->verticalScrollBar()->maximum()) << c.what << ": the page scrolls on";

        turnWheelOver(c.widget);
        EXPECT_EQ(c.setting(), before) << c.what;
        EXPECT_EQ(reachingPage.count, 1) << c.what << ": the turn goes to the page";
        EXPECT_GT(page->verticalScrollBar()->value(), scrolled) << c.what;
        EXPECT_FALSE(c.widget->hasFocus()) << c.what;

        // hasFocus() is true only in the active window, so the sheet is activated before the
        // widget gets the focus.
        QApplication::setActiveWindow(sheet);
        c.widget->setFocus();
        ASSERT_TRUE(c.widget->hasFocus()) << c.what;
        turnWheelOver(c.widget);
        EXPECT_NE(c.setting(), before) << c.what << ": with the focus the widget takes the turn";
        // Still 1 from the first turn: the focused widget keeps the second one, which therefore
        // does not reach the viewport.
        EXPECT_EQ(reachingPage.count, 1) << c.what;
        // The counter lives for one round only, so it is taken off before the next round installs
        // its own.
        page->viewport()->removeEventFilter(&reachingPage);
    }
}
