#pragma once

#include "Core/Storage/Drafts/DraftWriteQueue.h"
#include "Core/Storage/Drafts/FocusMemoDraft.h"
#include "Editor/DayFeed/ComposerFixture.h"
#include "Editor/Focus/FocusMemoEditorModel.h"
#include "support/FakeAudioPlaybackEngine.h"

#include <QDir>
#include <QTest>
#include <memory>
#include <utility>

// A focus editor over the fixture's real view model and data root: saves go through
// DayViewModel::saveMemoAsync against the baseline the editor names, timers move only
// when the test says, a fake recorder and a fake audio engine stand in for the devices.
class FocusEditorTest : public DayViewModelTest {
protected:
    ManualScheduler timers;
    FakeAudioPlaybackEngine audio;
    FakeRecordingController *recorder = nullptr;
    bool withRecorder = true;
    // Every save the editor asked for: the memo, then the baseline.
    QList<std::pair<Memo, Memo>> saves;
    int closes = 0;
    int quits = 0;
    std::optional<bool> composerTakes; // nothing: no composer to continue in
    QList<Memo> handedToComposer;
    std::unique_ptr<FocusMemoEditorModel> editor;

    ~FocusEditorTest() override
    {
        editor.reset();
        flushDrafts();
    }

    // What the card hands the editor for `memo` of today; saves and closes are recorded.
    FocusEditorRequest requestFor(const Memo &memo)
    {
        FocusEditorRequest request;
        request.memo = memo;
        request.date = today;
        request.attachmentManager = &model->attachmentManager();
        request.onSave = [this](const Memo &updated, const Memo &baseline) {
            saves.append({updated, baseline});
            return model->saveMemoAsync(updated, today, baseline);
        };
        request.onCancel = [this] { ++closes; };
        if (composerTakes) {
            request.onContinueInInput = [this](const Memo &handed) {
                handedToComposer.append(handed);
                return *composerTakes;
            };
        }
        return request;
    }

    // The fixture's timers, draft store, fake audio, counted quits and (unless switched off) fake
    // recorder.
    FocusEditorEnvironment environment()
    {
        FocusEditorEnvironment result(model->draftStore());
        result.scheduler = timers.scheduler();
        result.playbackEngine = &audio;
        result.quitApplication = [this] { ++quits; };
        if (withRecorder) {
            result.recordingController = [this](QObject *parent) {
                recorder = new FakeRecordingController(parent);
                return recorder;
            };
        }
        return result;
    }

    // Opens the editor on `memo` of today, as the card does.
    FocusMemoEditorModel &open(const Memo &memo)
    {
        editor.reset();
        recorder = nullptr;
        editor = std::make_unique<FocusMemoEditorModel>(requestFor(memo), environment());
        editor->open();
        return *editor;
    }

    // Closes the editor the way a closed window does, then drops it.
    void closeWindow()
    {
        editor->editorClosing();
        editor.reset();
    }

    // Types the text character by character, `gap` apart.
    void type(const QString &text, std::chrono::milliseconds gap = 0ms)
    {
        for (const QChar c : text) {
            editor->setBodyText(editor->bodyText() + c);
            timers.advance(gap);
        }
    }

    void flushDrafts() const
    {
        DraftWriteQueue::shared().run(paths.rootPath(), [] {});
    }

    std::optional<DraftStore::FocusMemoDraft> draftOf(const Memo &memo) const
    {
        flushDrafts();
        return model->draftStore().loadFocusDraft(today, memo.seqNumber, memo.memoId);
    }

    QStringList draftFiles() const
    {
        flushDrafts();
        return QDir(model->draftStore().draftsDir()).entryList({QStringLiteral("focus-*")}, QDir::Files);
    }

    // Lets imports and their results arrive.
    void waitForImports()
    {
        EXPECT_TRUE(QTest::qWaitFor([this] { return !editor->hasPendingImports(); }, 10000));
        QCoreApplication::processEvents();
    }

    // Runs a save the editor started to its end.
    void finishSaving()
    {
        EXPECT_TRUE(QTest::qWaitFor(
            [this] {
                settle();
                return !editor->isSaving();
            },
            10000));
    }

    // A file of today's folder, as if imported before.
    QString dayFile(const QString &name, const QByteArray &bytes = "bytes") const
    {
        root.write(StorageTestKit::dayRelative(today, name), bytes);
        return name;
    }
    bool inDay(const QString &name) const { return root.exists(StorageTestKit::dayRelative(today, name)); }
};
