#include "RecordStartBench.h"

#include "BenchEventLoop.h"
#include "BenchOptions.h"
#include "StallWatch.h"
#include "Timings.h"

#include "Core/Concurrency/Background.h"
#include "Core/Storage/DiskPaths.h"
#include "Editor/DayFeed/ComposerModel.h"
#include "Editor/DayFeed/ComposerToolbar.h"
#include "Editor/DayFeed/ComposerView.h"
#include "Editor/DayFeed/DayFeedView.h"
#include "Editor/DayFeed/RecordingControlBar.h"
#include "Editor/DayFeed/RecordingController.h"
#include "Editor/DayFeed/RecordingToolbarLabel.h"
#include "Shell/ZaveloApp.h"
#include "Voice/MediaFrameworkReadiness.h"
#include "Window/MainWindow.h"
#include "Window/RecordingControllerSeam.h"
#include "Window/WindowScene.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <cstdio>
#include <optional>
#include <stdexcept>

namespace {

constexpr int soundTimeoutMs = 60000;
constexpr int settleMs = 500;

// A home no program has run in: HOME is a new folder, and the XDG folders, unset, lie in
// it, so that GStreamer finds no registry and scans every plugin again, as on a first run.
class FreshHome {
public:
    FreshHome()
    {
        if (!m_folder.isValid())
            throw std::runtime_error("no temporary folder for the fresh home");
        qputenv("HOME", QFile::encodeName(m_folder.path()));
        for (const char *name : {"XDG_CACHE_HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME"})
            qunsetenv(name);
    }

    QString path(const QString &relative) const { return m_folder.filePath(relative); }
    // Whether GStreamer wrote its registry here: the proof that it started in this home.
    bool holdsGStreamerRegistry() const
    {
        return !QDir(path(QStringLiteral(".cache/gstreamer-1.0"))).entryList(QDir::Files).isEmpty();
    }

private:
    QTemporaryDir m_folder;
};

// The time of the first paint of a widget after arm().
class FirstPaint : public QObject {
public:
    explicit FirstPaint(QWidget *widget) { widget->installEventFilter(this); }
    void arm(const QElapsedTimer *since)
    {
        m_since = since;
        m_milliseconds.reset();
    }
    std::optional<double> milliseconds() const { return m_milliseconds; }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && m_since && !m_milliseconds)
            m_milliseconds = Timings::millisecondsSince(*m_since);
        return false;
    }

private:
    const QElapsedTimer *m_since = nullptr;
    std::optional<double> m_milliseconds;
};

// One press of the record button, from the event loop, measured until the recording has
// sound or its start has failed, and a little longer.
QJsonObject press(const QString &name, RecordingToolbarLabel *button, RecordingController &recording,
                  FirstPaint &barPaint)
{
    const bool frameworkStarting = MediaFrameworkReadiness::isUnderWay();
    StallWatch watch;
    QElapsedTimer clock;
    watch.start();
    clock.start();
    barPaint.arm(&clock);
    bool pressed = false;
    QTimer::singleShot(0, button, [&] {
        QTest::mouseClick(button, Qt::LeftButton);
        pressed = true;
    });
    const auto hasSound = [&] { return recording.isRecording() && !recording.isStartingRecording(); };
    const auto ended = [&] { return pressed && !recording.isRecording() && !recording.isStartingRecording(); };
    BenchEventLoop::runUntil([&] { return pressed && (hasSound() || ended()); }, soundTimeoutMs);
    const double soundMs = Timings::millisecondsSince(clock);
    const bool heard = hasSound();
    BenchEventLoop::runFor(settleMs);
    const double stall = watch.stop();
    const double barMs = barPaint.milliseconds().value_or(-1);
    std::fprintf(stderr, "zavelo-bench recordstart: %s: bar %.1f ms, %.1f ms stall, sound %.0f ms%s\n",
                 qPrintable(name), barMs, stall, soundMs, heard ? "" : " (none heard)");
    return {{QStringLiteral("bar_ms"), barMs},
            {QStringLiteral("max_stall_ms"), stall},
            {QStringLiteral("sound_ms"), soundMs},
            {QStringLiteral("heard"), heard},
            {QStringLiteral("framework_starting"), frameworkStarting}};
}

// Cancels the recording and waits for the controller to be idle again.
void cancelAndSettle(RecordingController &recording)
{
    if (recording.isRecording() || recording.isStartingRecording())
        recording.cancelRecording();
    if (!BenchEventLoop::runUntil([&] { return !recording.isRecording() && !recording.isStartingRecording(); },
                                  soundTimeoutMs))
        throw std::runtime_error("the recording did not end after its cancel");
    BenchEventLoop::runFor(settleMs);
}

} // namespace

namespace BenchCommands {

QJsonObject recordStart(const BenchOptions &)
{
    const FreshHome home;
    ZaveloApp::describeApplication();
    // The composer's recorder as the application registers it, without transcriptions.
    RecordingControllerSeam::install({});
    QJsonObject result;
    {
        ZaveloApp app(DiskPaths(home.path(QStringLiteral("ZaveloData"))), true);
        WindowScene scene(app);
        scene.window().resize(1280, 860);
        scene.show();
        // As the application readies Qt Multimedia once its window shows.
        MediaFrameworkReadiness::begin();
        if (!BenchEventLoop::runUntil([&] { return app.viewModel().hasLoadedInitialTimeline(); }, soundTimeoutMs))
            throw std::runtime_error("timed out waiting for the first timeline");
        auto *feed = scene.window().findChild<DayFeedView *>();
        if (!feed || !feed->composerModel().recordingController())
            throw std::runtime_error("the window has no composer with a recorder");
        ComposerView *composer = feed->composer();
        RecordingController &recording = *feed->composerModel().recordingController();
        FirstPaint barPaint(composer->recordingBar());
        RecordingToolbarLabel *button = composer->toolbar()->recordButton();

        result.insert(QStringLiteral("first_press"), press(QStringLiteral("first press"), button, recording, barPaint));
        cancelAndSettle(recording);
        result.insert(QStringLiteral("second_press"),
                      press(QStringLiteral("second press"), button, recording, barPaint));
        cancelAndSettle(recording);
    }
    Background::waitForDone();
    result.insert(QStringLiteral("fresh_registry"), home.holdsGStreamerRegistry());
    return result;
}

} // namespace BenchCommands
