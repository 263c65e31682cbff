/*
 * Puts a focus editor dialog on screen for a test and drives it. The shorter show() overloads fill
 * in a request or the default environment and end in the last one, which replaces any earlier
 * dialog. A test that scripts the recorder passes scriptedEnvironment() to show() and then works
 * through `scripted`. The helpers below show() dereference the dialog, so show() has to come
 * first.
 */
#pragma once

#include "Editor/Focus/FocusEditorFixture.h"
#include "Editor/Focus/FocusEditorPane.h"
#include "Editor/Focus/FocusMemoEditorDialog.h"
#include "Editor/TextViews/FocusTextView.h"

#include <QApplication>

// A recorder whose elapsed time and progress text the test sets, counting the card's calls.
class ScriptedRecorder : public FakeRecordingController {
public:
    using FakeRecordingController::FakeRecordingController;

    // Changing `seconds` or `status` emits nothing; set them before calling set(), whose signal
    // tells listeners to read again.
    int seconds = 0;
    std::optional<QString> status;
    int starts = 0;
    int resumes = 0;
    int finishes = 0;
    int cancels = 0;

    int recordingSeconds() const override { return seconds; }
    std::optional<QString> transcriptionStatus() const override { return status; }
    void openRecordingPopover() override { ++starts; }
    void resumeRecording() override { ++resumes; }
    void finishRecordingRequest() override { ++finishes; }
    void cancelRecording() override { ++cancels; }

    // All three flags change before the single signal, so a listener never sees a half-changed
    // combination.
    void set(bool isRecording, bool isPaused, bool isTranscribing)
    {
        recording = isRecording;
        paused = isPaused;
        transcribing = isTranscribing;
        Q_EMIT stateChanged();
    }
};

// The focus editor's dialog over the fixture's model setup, shown offscreen.
class FocusDialogTest : public FocusEditorTest {
protected:
    std::unique_ptr<FocusMemoEditorDialog> dialog;

    ~FocusDialogTest() override { dialog.reset(); }

    // Null until the dialog's environment calls the factory; show() clears it again for each new
    // dialog.
    ScriptedRecorder *scripted = nullptr;

    // The fixture's environment with a recorder the test scripts (in `scripted`).
    FocusEditorEnvironment scriptedEnvironment()
    {
        FocusEditorEnvironment result = environment();
        result.recordingController = [this](QObject *parent) { return scripted = new ScriptedRecorder(parent); };
        return result;
    }

    FocusMemoEditorDialog &show(const Memo &memo, RewriteChatPresenterFactory rewrite = {})
    {
        return show(memo, environment(), std::move(rewrite));
    }
    FocusMemoEditorDialog &show(const Memo &memo, FocusEditorEnvironment withEnvironment,
                                RewriteChatPresenterFactory rewrite = {})
    {
        return show(requestFor(memo), std::move(withEnvironment), std::move(rewrite));
    }
    FocusMemoEditorDialog &show(const FocusEditorRequest &request, FocusEditorEnvironment withEnvironment,
                                RewriteChatPresenterFactory rewrite = {})
    {
        // The old dialog goes first, so two never exist together. The pointers are cleared before
        // construction, because clearing them afterwards would lose a recorder created by the
        // constructor.
        dialog.reset();
        recorder = nullptr;
        scripted = nullptr;
        dialog = std::make_unique<FocusMemoEditorDialog>(request, std::move(withEnvironment), std::move(rewrite));
        dialog->show();
        // Keyboard focus needs an active window, which typeInEditor() relies on.
        QApplication::setActiveWindow(dialog.get());
        // EXPECT, since ASSERT cannot be used in a function that returns a value.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
        return *dialog;
    }

    FocusMemoEditorModel &shown() { return dialog->model(); }
    FocusTextView *textView() { return dialog->pane()->textView(); }

    // Types into the text view as the user does, in the editor pane.
    void typeInEditor(const QString &text)
    {
        if (shown().isPreviewMode())
            shown().setPreviewMode(false);
        textView()->setFocus();
        QTest::keyClicks(textView(), text);
    }

    void finishDialogSave()
    {
        // Polls for up to ten seconds, settling before each look. It also succeeds when no save is
        // running, so start the save first.
        EXPECT_TRUE(QTest::qWaitFor(
            [this] {
                settle();
                return !shown().isSaving();
            },
            10000));
    }
};
