/*
 * Takes pictures of the appearance tab, the data safety tab and the release notes window, once per
 * theme. The storage folder is filled first so that the data safety tab has a health report and a
 * backup list to show, and the sheet is built anew for each theme after that theme has been
 * stored. Pictures are written when the environment variable names a folder; otherwise the test
 * just checks that they can be taken.
 */
#include "DesignSystem/DSTransitionOverlay.h"
#include "Settings/AppVersionHistoryView.h"
#include "Settings/VersionBadge.h"
#include "SettingsSheetFixture.h"
#include "support/StorageTestKit.h"

#include <QDir>
#include <QScrollBar>
#include <QTest>

namespace {

// The settings tabs built here and the release notes in both themes. With
// ZAVELO_SETTINGS_SCREENSHOTS set to a folder, each picture is saved there as
// "settings-<state>-<theme>.png".
class SettingsScreenshotTest : public SettingsSheetTest {
protected:
    static void save(const QImage &image, const QString &name)
    {
        ASSERT_FALSE(image.isNull());
        const QString folder = qEnvironmentVariable("ZAVELO_SETTINGS_SCREENSHOTS");
        if (!folder.isEmpty()) {
            ASSERT_TRUE(image.save(QDir(folder).filePath(name)));
        }
    }
};

} // namespace

TEST_F(SettingsScreenshotTest, EveryTabBuiltHereAndTheReleaseNotesInBothThemes)
{
    StorageTestKit::put(root, StorageTestKit::day1,
                        StorageTestKit::memo(1, QStringLiteral("正文"), {QStringLiteral("a.png")}));
    // Adds a file that the memo above does not name, so the health check meets more than a tidy
    // folder. The loop below then writes three backups numbered 1 to 3, of 2048, 4096 and 6144
    // bytes, which gives the list rows of different sizes.
    root.write(StorageTestKit::dayRelative(StorageTestKit::day1, QStringLiteral("orphan.txt")), QByteArray("x"));
    for (int i = 0; i < 3; ++i)
        root.write(QStringLiteral(".backups/zavelo-auto-2024-03-0%1_120000.zip").arg(i + 1),
                   QByteArray(2048 * (i + 1), 'x'));
    for (DS::Theme theme : DS::Theme::allCases()) {
        DS::Theme::store(theme);
        const QString suffix = QLatin1Char('-') + theme.rawValue() + QStringLiteral(".png");
        SettingsSheet &shown = openSheet();
        shown.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&shown));
        save(shown.grab().toImage(), QStringLiteral("settings-appearance") + suffix);

        shown.model().selectTab(SettingsTab::dataSafety);
        health->runHealthCheck();
        // The check finishes asynchronously, so events are processed until its report exists, for
        // at most 20 seconds.
        ASSERT_TRUE(QTest::qWaitFor([this] { return health->report().has_value(); }, 20000));
        // The tab's fade-in runs on the real animation clock: end it.
        for (DSTransitionOverlay *fade : shown.findChildren<DSTransitionOverlay *>())
            fade->finish();
        // Let the layouts take the report's new lines before the picture.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        save(shown.grab().toImage(), QStringLiteral("settings-data-safety") + suffix);
        dataSafety()->verticalScrollBar()->setValue(dataSafety()->verticalScrollBar()->maximum());
        save(shown.grab().toImage(), QStringLiteral("settings-data-safety-backups") + suffix);
        // The sheet goes before the release notes open, and the next theme starts with one of its
        // own.
        sheet.reset();

        AppVersionHistoryView notes;
        notes.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&notes));
        ASSERT_EQ(notes.cards().size(), 3);
        save(notes.grab().toImage(), QStringLiteral("settings-release-notes") + suffix);
    }
}
