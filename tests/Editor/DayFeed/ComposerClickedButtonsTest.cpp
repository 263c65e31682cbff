#include "ComposerViewFixture.h"
#include "DesignSystem/DSButton.h"
#include "Editor/DayFeed/ComposerHeldSendsView.h"
#include "Editor/DayFeed/ComposerOriginalTextRow.h"
#include "Editor/DayFeed/ComposerToolbar.h"
#include "Editor/DayFeed/PendingAttachmentTile.h"
#include "Editor/DayFeed/PendingAttachmentsBar.h"
#include "Editor/DayFeed/RecordingControlBar.h"
#include "Editor/TextViews/QuickInputTextView.h"
#include "support/ClickedButtons.h"

#include <QTest>

namespace {

// A recorder that answers as the real one does: the first finish request pauses the recording
// ("录完了"), the second ends it; a cancel drops it.
class PausingRecorder final : public FakeRecordingController {
public:
    using FakeRecordingController::FakeRecordingController;

    int finishes = 0;

    void finishRecordingRequest() override
    {
        if (!paused) {
            paused = true;
        } else {
            ++finishes;
            recording = false;
        }
        Q_EMIT stateChanged();
    }
    void cancelRecording() override
    {
        recording = false;
        Q_EMIT stateChanged();
    }
};

class ComposerClickedButtonsTest : public ComposerViewTest {
protected:
    PausingRecorder *pausing = nullptr;

    // A new composer holding a line of text, with the pausing recorder, shown in an active
    // window.
    ComposerView &shownComposer()
    {
        pausing = &shownComposerWith<PausingRecorder>();
        composer->setInputText(QStringLiteral("今天"));
        return *view;
    }
    ComposerView &recordingComposer()
    {
        shownComposer();
        pausing->setRecording(true);
        return *view;
    }
};

} // namespace

// The composer's buttons clicked while the user types in it: the recording bar's ✓ (its first
// press pauses: "录完了"; a Space that pressed it again ended the recording), its pause and
// cancel, the toolbar's bold and focus-writing buttons, the kept text's toggle, an
// attachment tile's remove button and a held send's 放回输入框 (the send comes in). Each click
// presses its button once, and the letter, blank and Return typed next go into the composer.
TEST_F(ComposerClickedButtonsTest, AClickLeavesTheKeysInTheComposer)
{
    using Clicked = std::pair<QAbstractButton *, QWidget *>;
    const ClickedButtons::Row rows[] = {
        {.what = "the recording's ✓",
         .open =
             [this] {
                 RecordingControlBar &bar = *recordingComposer().recordingBar();
                 EXPECT_EQ(bar.finishButton()->toolTip(), QStringLiteral("录完了"));
                 return Clicked(bar.finishButton(), view->editor());
             },
         .settle = [this] { EXPECT_TRUE(pausing->recording && pausing->paused && pausing->finishes == 0); }},
        {.what = "the recording's pause",
         .open =
             [this] {
                 QAbstractButton *pause = recordingComposer().recordingBar()->pauseButton();
                 return Clicked(pause, view->editor());
             }},
        {.what = "the recording's cancel",
         .open =
             [this] {
                 QAbstractButton *cancel = recordingComposer().recordingBar()->cancelButton();
                 return Clicked(cancel, view->editor());
             }},
        {.what = "加粗",
         .open =
             [this] {
                 QAbstractButton *bold = shownComposer().toolbar()->boldButton();
                 return Clicked(bold, view->editor());
             }},
        {.what = "专注写作",
         .open =
             [this] {
                 QAbstractButton *focus = shownComposer().toolbar()->focusButton();
                 return Clicked(focus, view->editor());
             }},
        {.what = "the kept text's toggle",
         .open =
             [this] {
                 shownComposer();
                 composer->performAI(ComposerAIAction::organize);
                 assistant.answer(QStringLiteral("整理后的笔记"));
                 settleComposer();
                 return Clicked(view->originalTextRow()->toggleButton(), view->editor());
             }},
        {.what = "an attachment's remove button",
         .open =
             [this] {
                 picked = {QUrl::fromLocalFile(outsideFile(QStringLiteral("a.txt")))};
                 shownComposer().toolbar()->attachButton()->click();
                 settleView();
                 EXPECT_EQ(view->attachmentsBar()->tiles().size(), 1);
                 return Clicked(view->attachmentsBar()->tiles().first()->removeButton(), view->editor());
             },
         .settle = [this] { settleView(); }},
        {.what = "a held send's 放回输入框",
         .open =
             [this] {
                 shownComposer();
                 newMemoFailsBesideTyping(QStringLiteral("留住我"), QStringLiteral("新写的"));
                 composer->setInputText(QString());
                 return Clicked(view->heldSendsView()->putBackButton(0), view->editor());
             }},
    };
    for (const ClickedButtons::Row &row : rows)
        ClickedButtons::check(row);
}
