/*
 * Drives one recording after another through its states and pictures the controls at each,
 * checking that the bar keeps its height. The fixture's fake recorder and transcriptions hold the
 * short-lived states still: a held start for the first picture, a transcription left unfinished
 * for the last. Each picture comes from a new panel over the same controller, so the controls must
 * read the current state when they are built.
 */
#include "DesignSystem/DS.h"
#include "Editor/DayFeed/RecordingControlBar.h"
#include "Editor/DayFeed/RecordingToolbarLabel.h"
#include "VoiceRecordingControllerFixture.h"

#include <QCoreApplication>
#include <QDir>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {

// The bar above a toolbar row with the record label, on the composer's card colour, while
// starting, running, paused and processing, in both themes. With ZAVELO_RECORDING_SCREENSHOTS set to a
// folder each picture is saved there as "recording-controls-<state>-<theme>.png".
class RecordingControlsScreenshotViewTest : public VoiceRecordingControllerFixture {
protected:
    QImage picture()
    {
        // Everything below is a child of this local panel and goes with it on return; only the
        // grabbed image remains.
        QWidget panel;
        panel.setAutoFillBackground(true);
        QPalette colors = panel.palette();
        colors.setColor(QPalette::Window, DS::Colors::cardBackground());
        panel.setPalette(colors);
        auto *column = new QVBoxLayout(&panel);
        column->setContentsMargins(12, 12, 12, 12);
        column->setSpacing(6);
        auto *bar = new RecordingControlBar(controller.get(), &panel);
        column->addWidget(bar);
        auto *toolbar = new QWidget(&panel);
        auto *row = new QHBoxLayout(toolbar);
        row->setContentsMargins(0, 0, 0, 0);
        row->addWidget(new RecordingToolbarLabel(controller.get(), toolbar));
        row->addStretch(1);
        column->addWidget(toolbar);
        panel.resize(480, panel.sizeHint().height());
        panel.show();
        QCoreApplication::processEvents();
        return panel.grab().toImage();
    }

    void save(const QImage &image, const QString &state, DS::Theme theme)
    {
        const QString folder = qEnvironmentVariable("ZAVELO_RECORDING_SCREENSHOTS");
        if (!folder.isEmpty()) {
            // A failed assertion in a helper returns from the helper alone, so the test goes on to
            // the next picture.
            ASSERT_TRUE(image.save(
                QDir(folder).filePath(QStringLiteral("recording-controls-%1-%2.png").arg(state, theme.rawValue()))));
        }
    }
};

TEST_F(RecordingControlsScreenshotViewTest, StartingRunningPausedAndProcessingInBothThemes)
{
    for (DS::Theme theme : DS::Theme::allCases()) {
        SCOPED_TRACE(theme.rawValue().toStdString());
        DS::Theme::store(theme);
        // GoogleTest has already run SetUp once before the body; it runs again for each theme
        // because the pass before ends with its transcription still open.
        SetUp();
        recorder->holdNextStart = true;
        controller->openRecordingPopover();
        const QImage starting = picture();
        save(starting, QStringLiteral("starting"), theme);
        recorder->releaseStart();
        QCoreApplication::processEvents();
        // 83 seconds give the time two digits of seconds, 1:23.
        tick(83);
        const QImage running = picture();
        EXPECT_GT(running.height(), 40);
        EXPECT_EQ(starting.height(), running.height());
        save(running, QStringLiteral("running"), theme);
        controller->finishRecordingRequest();
        save(picture(), QStringLiteral("paused"), theme);
        // The first request paused the recording; this second one stops it and starts the
        // transcription whose run last() returns on the next line.
        controller->finishRecordingRequest();
        transcriptions.last().progress(TranscriptionProgress{1, 3, 55, 110});
        const QImage processing = picture();
        EXPECT_EQ(processing.height(), running.height()) << "the spinner keeps the bar's height";
        save(processing, QStringLiteral("processing"), theme);
    }
}

} // namespace
