/*
 * Draws the import tab inside its settings sheet in the stored theme and checks on the way that
 * the flow reaches each pictured state. A preview is started, run, and confirmed through the
 * recorded answer, and the imports are then left unfinished so their progress is on screen. The
 * sheet is opened twice per theme, first with alerts recorded and then with the tab's own message
 * box, because the preview picture needs a real box to grab. Images are written to disk when the
 * environment variable names a folder; otherwise they are just checked not to be null.
 */
#include "DesignSystem/DSTheme.h"
#include "DesignSystem/DSTransitionOverlay.h"
#include "Settings/ImportTabFixture.h"
#include "Settings/SettingsBlocks.h"

#include <QDir>
#include <QPainter>
#include <QScrollBar>
#include <QTest>

namespace {

// The import tab as the sheet registers it, in both themes: at rest, scrolled to its undo,
// with a flomo and a Notes import running, and with the preview alert over it. With
// ZAVELO_SETTINGS_SCREENSHOTS set to a folder, each picture is saved there as
// "settings-import[-<state>]-<theme>.png".
class ImportTabScreenshotTest : public ImportTabFixture {
protected:
    ImportTabScreenshotTest()
    {
        summary.sourceName = QStringLiteral("flomo-20240301.zip");
        summary.totalItems = 128;
        summary.newItems = 126;
        summary.skippedItems = 2;
        summary.daysAffected = 41;
        summary.dateRange = QStringLiteral("2023-11-02 ~ 2024-03-01");
        summary.imageCount = 17;
        summary.missingAttachments = 1;
        summary.tags = {QStringLiteral("读书"), QStringLiteral("灵感"), QStringLiteral("工作/周报")};
    }
    // The test stores one theme after another and that setting outlives the fixture, so it is put
    // back here for the tests that follow.
    ~ImportTabScreenshotTest() override { DS::Theme::store(DS::Theme::morning); }

    ImportTab *open(bool recordAlerts)
    {
        ImportTab::Services services{runServices(), undoServices(), {}};
        // Left empty, present makes the tab open its own message box, which the second half of the
        // test looks up in the sheet.
        if (recordAlerts)
            services.present = [this](QWidget *, const ImportTab::Alert &, std::function<void(bool)> answer) {
                answers.append(std::move(answer));
            };
        ImportTab *tab = openInSheet(services);
        // Ends fades that are still running, so that a grab does not catch the tab half
        // transparent.
        for (DSTransitionOverlay *fade : sheet->findChildren<DSTransitionOverlay *>())
            fade->finish();
        return tab;
    }

    QImage picture() const
    {
        // Delivers waiting layout requests before the grab; without this a label that has just
        // changed could be drawn in its old geometry.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        return sheet->grab().toImage();
    }
    static void save(const QImage &image, const QString &name)
    {
        // A fatal assertion leaves this helper alone; the calling test goes on to its next
        // picture.
        ASSERT_FALSE(image.isNull());
        const QString folder = qEnvironmentVariable("ZAVELO_SETTINGS_SCREENSHOTS");
        if (!folder.isEmpty()) {
            ASSERT_TRUE(image.save(QDir(folder).filePath(name)));
        }
    }

    QList<std::function<void(bool)>> answers;
};

} // namespace

TEST_F(ImportTabScreenshotTest, AtRestRunningAndPreviewInBothThemes)
{
    for (DS::Theme theme : DS::Theme::allCases()) {
        DS::Theme::store(theme);
        const QString suffix = theme.rawValue() + QStringLiteral(".png");

        ImportTab *tab = open(true);
        ASSERT_TRUE(tab);
        save(picture(), QStringLiteral("settings-import-") + suffix);
        tab->verticalScrollBar()->setValue(tab->verticalScrollBar()->maximum());
        save(picture(), QStringLiteral("settings-import-undo-") + suffix);

        auto *runs = tab->findChild<ImportRunModel *>();
        ASSERT_TRUE(runs);
        runs->previewFlomo(QStringLiteral("/exports/flomo-20240301.zip"));
        runPreviews();
        ASSERT_EQ(answers.size(), 1);
        answers[0](true);
        runs->previewNotes();
        runPreviews();
        ASSERT_EQ(answers.size(), 2);
        answers[1](true);
        notesProgress(QStringLiteral("正在读取备忘录…"));
        // Starting again from the top makes the final position independent of the earlier jump to
        // the bottom.
        tab->verticalScrollBar()->setValue(0);
        tab->ensureWidgetVisible(tab->notesProgress());
        save(picture(), QStringLiteral("settings-import-running-") + suffix);
        settle(flomoImport, QString());
        settle(notesImport, QString());
        // The next theme expects its first answer at index 0 again.
        answers.clear();

        tab = open(false);
        ASSERT_TRUE(tab);
        tab->findChild<ImportRunModel *>()->previewFlomo(QStringLiteral("/exports/flomo-20240301.zip"));
        runPreviews();
        auto *box = sheet->findChild<QMessageBox *>();
        ASSERT_TRUE(box);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(box));
        EXPECT_EQ(box->windowTitle(), "导入预演");
        // The window-modal alert drawn where it opens over the sheet, under a plain title bar
        // as a window manager gives it (offscreen windows have no frame to grab).
        QImage composed = picture();
        const QImage alert = box->grab().toImage();
        const QRect frame((composed.width() - alert.width()) / 2, 64, alert.width(), 26);
        QPainter painter(&composed);
        painter.fillRect(composed.rect(), QColor(0, 0, 0, 40));
        painter.fillRect(frame, QColor(0xE4, 0xE2, 0xDE));
        painter.setPen(QColor(0x33, 0x33, 0x33));
        painter.setFont(box->font());
        painter.drawText(frame, Qt::AlignCenter, box->windowTitle());
        // QRect::bottom() is top + height - 1, here 64 + 26 - 1 = 89, so the alert begins at y 90,
        // directly under the drawn title bar.
        painter.drawImage(frame.left(), frame.bottom() + 1, alert);
        painter.end();
        save(composed, QStringLiteral("settings-import-preview-") + suffix);
        box->close();
    }
}
