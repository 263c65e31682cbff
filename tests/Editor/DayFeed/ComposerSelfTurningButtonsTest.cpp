#include "ComposerViewFixture.h"
#include "DesignSystem/DSButton.h"
#include "Editor/DayFeed/ComposerAIPopover.h"
#include "Editor/DayFeed/ComposerHeldSendsView.h"
#include "Editor/DayFeed/ComposerOriginalTextRow.h"
#include "Editor/DayFeed/ComposerSendButton.h"
#include "Editor/DayFeed/ComposerToolbar.h"
#include "Editor/DayFeed/PendingAttachmentTile.h"
#include "Editor/DayFeed/PendingAttachmentsBar.h"
#include "Editor/DayFeed/RecordingControlBar.h"
#include "Editor/TextViews/QuickInputTextView.h"
#include "support/SelfTurningButtons.h"

#include <QApplication>
#include <QTest>

namespace {

// A recorder that ends as the real one does: the finish of a paused recording hands it to the
// transcription, a cancel drops it.
class EndingRecorder final : public FakeRecordingController {
public:
    using FakeRecordingController::FakeRecordingController;

    int finishRequests = 0;
    int cancelRequests = 0;

    void finishRecordingRequest() override
    {
        ++finishRequests;
        recording = false;
        transcribing = true;
        Q_EMIT stateChanged();
    }
    void cancelRecording() override
    {
        ++cancelRequests;
        recording = false;
        Q_EMIT stateChanged();
    }
    void endTranscription()
    {
        transcribing = false;
        Q_EMIT stateChanged();
    }
};

class ComposerSelfTurningButtonsTest : public ComposerViewTest {
protected:
    EndingRecorder *ending = nullptr;

    // A new composer with the ending recorder, shown in an active window.
    ComposerView &shownComposer()
    {
        ending = &shownComposerWith<EndingRecorder>();
        return *view;
    }

    // An alert shown and answered meanwhile: the window loses its activation and gets it back,
    // and with it gives the focus to its focus widget, or to its first control when it has none.
    void alertComesAndGoes()
    {
        QWidget alert;
        alert.show();
        alert.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&alert));
        alert.hide();
        window.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
    }

    // What a stray key could change: the text, its attachments and kept original, the
    // recording, focus writing, the AI's requests and its menu.
    std::string state() const
    {
        const ComposerAIPopover *menu = view->toolbar()->aiPopover();
        return (view->editor()->markdownText() + QLatin1Char('|') + composer->pendingAttachments().join(QLatin1Char(','))
                + QLatin1Char('|') + composer->originalTextBeforeAI().value_or(QStringLiteral("-")) + QLatin1Char('|')
                + QString::number(ending->finishRequests) + QLatin1Char('|') + QString::number(ending->cancelRequests)
                + QLatin1Char('|') + QString::number(ending->pauses) + QLatin1Char('|')
                + (composer->isFocusWritingMode() ? QStringLiteral("focus writing") : QStringLiteral("timeline"))
                + QLatin1Char('|') + QString::number(assistant.requests.size())
                + (menu && menu->isVisible() ? QStringLiteral("|AI menu open") : QString()))
            .toStdString();
    }
};

} // namespace

// The composer's buttons that go with their work, pressed by mouse and Space: the recording
// bar's "结束并转文字" (its second press: the buttons give way to the transcription's spinner,
// then the bar goes) and its cancel, the kept text's cross, an attachment tile's remove
// button and a held send's "放回输入框". The letters, blanks and Returns typed meanwhile and
// afterwards, also once an alert has come and gone, type, record and remove nothing: the
// focus stays in the button's place and Tab goes on from there.
TEST_F(ComposerSelfTurningButtonsTest, EveryButtonThatGoesKeepsTheFocusInItsPlace)
{
    using SelfTurningButtons::Row;
    const auto recording = [this](std::function<QAbstractButton *(RecordingControlBar &)> button) {
        return [this, button]() -> QAbstractButton * {
            shownComposer();
            ending->paused = true;
            ending->setRecording(true);
            return button(*view->recordingBar());
        };
    };
    const Row rows[] = {
        {.what = "结束并转文字",
         .open = recording([](RecordingControlBar &bar) {
             EXPECT_EQ(bar.finishButton()->toolTip(), QStringLiteral("结束并转文字"));
             return bar.finishButton();
         }),
         .steps = {[this] { ending->endTranscription(); }, [this] { alertComesAndGoes(); }},
         .focusBack = false},
        {.what = "the recording's cancel",
         .open = recording([](RecordingControlBar &bar) { return bar.cancelButton(); }),
         .steps = {[this] { alertComesAndGoes(); }},
         .focusBack = false},
        {.what = "移除原文",
         .open =
             [this]() -> QAbstractButton * {
                 shownComposer();
                 composer->setInputText(QStringLiteral("原来的话"));
                 composer->performAI(ComposerAIAction::organize);
                 assistant.answer(QStringLiteral("整理后的笔记"));
                 settleComposer();
                 return view->originalTextRow()->removeButton();
             },
         .steps = {[this] { alertComesAndGoes(); }},
         .focusBack = false},
        {.what = "an attachment's remove button",
         .open =
             [this]() -> QAbstractButton * {
                 picked = {QUrl::fromLocalFile(outsideFile(QStringLiteral("a.txt")))};
                 shownComposer().toolbar()->attachButton()->click();
                 settleView();
                 EXPECT_EQ(view->attachmentsBar()->tiles().size(), 1);
                 return view->attachmentsBar()->tiles().first()->removeButton();
             },
         .steps = {[this] { alertComesAndGoes(); }},
         .focusBack = false},
        {.what = "放回输入框",
         .open =
             [this]() -> QAbstractButton * {
                 shownComposer();
                 newMemoFailsBesideTyping(QStringLiteral("留住我"), QStringLiteral("新写的"));
                 composer->setInputText(QString());
                 return view->heldSendsView()->putBackButton(0);
             },
         .steps = {[this] { alertComesAndGoes(); }},
         .focusBack = false},
    };
    for (const Row &row : rows)
        SelfTurningButtons::check(row, [this] { return state(); });
}

// The composer's buttons that grey themselves while their work runs, pressed by mouse, Space
// and Return: the AI button, greyed while 润色表达 chosen from its menu runs, and the send
// button, greyed once the composer is emptied for the next memo. The keys typed meanwhile
// switch on no focus writing, open no AI menu and type nothing; Tab goes on from the button's
// place. Once the answer is in, the AI button has the focus back; after a send the text does,
// ready for the next memo.
TEST_F(ComposerSelfTurningButtonsTest, EveryButtonThatGreysKeepsTheFocusInItsPlace)
{
    using SelfTurningButtons::Row;
    const Row rows[] = {
        {.what = "the AI button with 润色表达",
         .open =
             [this]() -> QAbstractButton * {
                 shownComposer();
                 composer->setInputText(QStringLiteral("原来的话"));
                 settleComposer();
                 return view->toolbar()->aiButton();
             },
         .confirm =
             [this] {
                 ComposerAIPopover *menu = view->toolbar()->aiPopover();
                 ASSERT_TRUE(menu && menu->isVisible());
                 menu->row(ComposerAIAction::polish)->click();
             },
         .steps = {[this] { alertComesAndGoes(); },
                   [this] {
                       ASSERT_FALSE(assistant.requests.empty());
                       assistant.answer(QStringLiteral("润色后的话"));
                       settleComposer();
                   }}},
        {.what = "the send button",
         .open =
             [this]() -> QAbstractButton * {
                 shownComposer();
                 composer->setInputText(QStringLiteral("今天的笔记"));
                 settleComposer();
                 return view->toolbar()->sendButton();
             },
         .steps = {[this] { settleComposer(); }},
         .backOn = [this]() -> QWidget * { return view->editor(); }},
    };
    for (const Row &row : rows)
        SelfTurningButtons::check(row, [this] { return state(); });
}
