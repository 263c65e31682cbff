#pragma once

#include "Core/Concurrency/WorkExecutor.h"
#include "Core/Storage/Drafts/RecordingFileKit.h"
#include "Editor/Recording/VoiceRecordingController.h"
#include "FakeVoiceServices.h"
#include "support/ManualScheduler.h"
#include "support/TempRoot.h"

#include <QFile>
#include <QFileInfo>
#include <functional>
#include <gtest/gtest.h>

// Runs each job at once, on the calling thread.
class InlineExecutor : public WorkExecutor {
public:
    void post(Job job) override { job(); }
};

// A controller over a fake recorder and fake transcriptions on the manual clock, its owner's
// callbacks installed as the composer installs them and logged in order in `events`. The
// recording's M4A is made at once: a copy of the capture (or the scripted failure).
class VoiceRecordingControllerFixture : public ::testing::Test {
protected:
    InlineExecutor inlineJobs;
    // Where the recording's file work runs; a test may set another before calling SetUp().
    WorkExecutor *fileJobs = &inlineJobs;
    // Runs as a recording's files are removed, on the thread that removes them.
    std::function<void()> beforeDiscard;
    std::exception_ptr finishFailure;
    TempRoot root;
    ManualScheduler clock;
    FakeTranscriptions transcriptions;
    FakeAudioRecorder *recorder = nullptr;
    std::unique_ptr<VoiceRecordingController> controller;
    QStringList events;
    std::optional<QString> importFailure;
    std::optional<QString> folderFailure;
    std::chrono::milliseconds timerLateness{0};

    // The controller goes first: its last discards are logged.
    ~VoiceRecordingControllerFixture() override { controller.reset(); }

    // Also called again by table tests for a fresh controller per case.
    void SetUp() override
    {
        controller.reset();
        events.clear();
        importFailure.reset();
        folderFailure.reset();
        transcriptions.runs.clear();
        transcriptions.unavailable = false;
        auto fake = std::make_unique<FakeAudioRecorder>();
        recorder = fake.get();
        // Timers wake `timerLateness` after they are due, as on a busy machine.
        TimerKit::Scheduler scheduler = [this, inner = clock.scheduler()](QObject *context,
                                                                          std::chrono::milliseconds delay,
                                                                          std::function<void()> action) {
            return inner(context, delay + timerLateness, std::move(action));
        };
        VoiceRecordingController::FileWork files;
        files.executor = fileJobs;
        files.finish = [this](const QString &capture) -> std::optional<QString> {
            if (finishFailure)
                std::rethrow_exception(finishFailure);
            if (!QFile::exists(capture))
                return std::nullopt;
            const QString m4a = RecordingFileKit::m4aPath(capture);
            QFile::copy(capture, m4a);
            return m4a;
        };
        files.discard = [this](const QString &capture) {
            if (beforeDiscard)
                beforeDiscard();
            events << QStringLiteral("discard ") + QFileInfo(capture).fileName();
            for (const QString &form : RecordingFileKit::forms(capture))
                QFile::remove(form);
        };
        finishFailure = nullptr;
        controller = std::make_unique<VoiceRecordingController>(std::move(fake), transcriptions.factory(),
                                                                std::move(scheduler), [this] { return clock.now(); },
                                                                std::move(files));
        controller->setOnRecordingsDir([this] {
            if (folderFailure)
                throw ZaveloError(*folderFailure);
            return root.filePath(QStringLiteral("drafts/recordings"));
        });
        controller->setOnImportFile([this](const QString &path) {
            events << QStringLiteral("import ") + QFileInfo(path).fileName();
            if (importFailure)
                return QtFuture::makeExceptionalFuture<QString>(std::make_exception_ptr(ZaveloError(*importFailure)));
            return QtFuture::makeReadyFuture(QStringLiteral("stored_") + QFileInfo(path).fileName());
        });
        controller->setOnTranscriptReady(
            [this](const QString &name, const std::optional<AudioTranscript> &transcript, const QString &text) {
                events << QStringLiteral("ready %1 [%2] segments %3")
                              .arg(name, text)
                              .arg(transcript ? transcript->segments.size() : -1);
            });
        controller->setOnError([this](const QString &message) { events << QStringLiteral("error ") + message; });
        controller->setOnDraftSaved([this] {
            events << QStringLiteral("saved ")
                    + (controller->activeDraftRecordingPath()
                           ? QFileInfo(*controller->activeDraftRecordingPath()).fileName()
                           : QStringLiteral("-"));
        });
    }

    void startRunning()
    {
        controller->openRecordingPopover();
        ASSERT_TRUE(controller->isRecording());
        events.clear();
    }

    // A running recording, finished twice: paused, then stopped into its transcription.
    void finishTwice()
    {
        controller->finishRecordingRequest();
        controller->finishRecordingRequest();
    }

    void tick(int seconds) { clock.advance(std::chrono::seconds(seconds)); }
};
