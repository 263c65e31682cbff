#include "Core/Storage/AttachmentManager.h"
#include "Core/Storage/DiskPaths.h"
#include "DesignSystem/DSButton.h"
#include "Editor/Card/MemoCardAudioSection.h"
#include "Editor/Card/MemoCardHeader.h"
#include "Editor/Card/MemoCardModel.h"
#include "Editor/Card/MemoCardSearchBar.h"
#include "Editor/Card/MemoCardToolbar.h"
#include "Editor/Card/MemoCardView.h"
#include "Editor/Media/AudioPlayerView.h"
#include "Editor/Media/AudioPlayerViewModel.h"
#include "FakeSpeechServices.h"
#include "support/FakeAudioPlaybackEngine.h"
#include "support/ManualScheduler.h"
#include "support/PointerEvents.h"
#include "support/SelfTurningButtons.h"
#include "support/TempRoot.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

// A card with two recordings, the second without a transcript, in an active window of its
// own; what it saves is the memo the test hands back to it, as the feed does.
class MemoCardSelfTurningButtonsTest : public ::testing::Test {
protected:
    static inline const QString interview = QStringLiteral("A1B2C3D4.m4a");
    static inline const QString voiceNote = QStringLiteral("E5F6A7B8.mp3");

    MemoCardSelfTurningButtonsTest()
    {
        root.write(QStringLiteral("2026-05-26/") + interview, QByteArray(48'000, 'a'));
        root.write(QStringLiteral("2026-05-26/") + voiceNote, QByteArray(48'000, 'b'));
        in.date = QDate(2026, 5, 26);
        in.attachmentManager = &attachments;
        in.memo.seqNumber = 1;
        in.memo.time = QStringLiteral("09:30");
        in.memo.body = QStringLiteral("周一例会，顺便录了和老张的访谈。");
        AudioTranscript transcript;
        transcript.text = QStringLiteral("大家早上好。");
        in.memo.editAudioTranscripts()[interview] = transcript;
        in.callbacks.onUpdate = [this](const Memo &memo) { written.append(memo); };
        in.callbacks.onSave = [this](const Memo &memo, const Memo &) {
            written.append(memo);
            QPromise<void> done;
            done.start();
            done.finish();
            return done.future();
        };
        in.callbacks.onError = [this](const QString &message) { errors.append(message); };
    }

    // The card holding `recordings`, with a field below it: the next card's or the window's,
    // where a focus moving on would land.
    MemoCardView &shownCard(const QStringList &recordings = {interview, voiceNote})
    {
        written.clear();
        in.memo.setAttachments(recordings);
        window = std::make_unique<QWidget>();
        auto *layout = new QVBoxLayout(window.get());
        card = new MemoCardView(in, window.get(), clock.scheduler());
        layout->addWidget(card);
        below = new QLineEdit(window.get());
        layout->addWidget(below);
        layout->addStretch(1);
        window->resize(560, 420);
        window->show();
        window->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(window.get()));
        return *card;
    }

    AudioPlayerView *row(int index) const { return card->audioSection()->rows().value(index); }

    // The feed hands the card the memo it last wrote.
    void takeBackWhatWasWritten()
    {
        QCoreApplication::processEvents();
        ASSERT_FALSE(written.isEmpty());
        MemoCardInputs next = in;
        next.memo = written.last();
        card->setInputs(next);
        QCoreApplication::processEvents();
    }

    // What a stray key could change: the memo written, a transcription or playback started,
    // the in-memo search.
    std::string state() const
    {
        QString text = QString::number(written.size()) + QLatin1Char('|');
        if (!written.isEmpty())
            text += written.last().attachments().join(QLatin1Char(',')) + QLatin1Char('|');
        text += QString::number(speech.transcriptions.size()) + QLatin1Char('|')
            + QString::number(speech.syntheses.size()) + QLatin1Char('|')
            + QString::number(engine.opened().size()) + QLatin1Char('|')
            + (card->model().showMemoSearch() ? QStringLiteral("search:") + card->model().memoSearchQuery()
                                              : QStringLiteral("no search"))
            + QLatin1Char('|') + below->text();
        return text.toStdString();
    }

    TempRoot root;
    AttachmentManager attachments{DiskPaths(root.path())};
    ManualScheduler clock;
    FakeAudioPlaybackEngine engine;
    FakeAudioPlaybackEngine::Installed installed{engine};
    FakeSpeechServices speech;
    MemoCardInputs in;
    QList<Memo> written;
    QStringList errors;
    std::unique_ptr<QWidget> window;
    MemoCardView *card = nullptr;
    QLineEdit *below = nullptr;
};

} // namespace

// The card's controls that go as their work starts or ends, pressed by mouse and Space: a
// recording's "生成转写文字" (its transcription failing with no speech service) and
// "删除这段语音", and the in-memo search's cross. The letters, blanks and Returns typed
// meanwhile and afterwards remove, transcribe and play nothing: the focus stays in the
// control's place (never on the next row's buttons, which act on another recording), Tab goes
// on from there, and "生成转写文字" has the focus back once its transcription has ended.
TEST_F(MemoCardSelfTurningButtonsTest, EveryControlThatGoesKeepsTheFocusInItsPlace)
{
    using SelfTurningButtons::Row;
    const Row rows[] = {
        {.what = "生成转写文字, failing",
         .open =
             [this]() -> QAbstractButton * {
                 shownCard();
                 EXPECT_EQ(row(1)->transcribeButton()->toolTip(), QStringLiteral("生成转写文字"));
                 return row(1)->transcribeButton();
             },
         .steps = {[this] {
             ASSERT_FALSE(speech.transcriptions.empty());
             FakeSpeechServices::fail(speech.transcriptions.back(), QStringLiteral("语音识别服务不可用"));
             QCoreApplication::processEvents();
             EXPECT_EQ(errors.last(), QStringLiteral("转写失败：语音识别服务不可用（录音未受影响）"));
         }}},
        {.what = "删除这段语音 of the first recording",
         .open = [this]() -> QAbstractButton * { return shownCard(), row(0)->removeButton(); },
         .offWhileRunning = false,
         .steps = {[this] { takeBackWhatWasWritten(); }},
         .focusBack = false},
        {.what = "删除这段语音 of the last recording",
         .open = [this]() -> QAbstractButton * { return shownCard({interview}), row(0)->removeButton(); },
         .offWhileRunning = false,
         .steps = {[this] { takeBackWhatWasWritten(); }},
         .focusBack = false},
        {.what = "the in-memo search's cross",
         .open =
             [this]() -> QAbstractButton * {
                 shownCard().model().trigger(MemoCardAction::memoSearch);
                 QLineEdit *field = card->searchBar()->field();
                 field->setFocus();
                 QTest::keyClicks(field, QStringLiteral("hui"));
                 return card->searchBar()->closeButton();
             },
         .focusBack = false},
    };
    for (const Row &row : rows)
        SelfTurningButtons::check(row, [this] { return state(); });
}

// The toolbar's 朗读, greyed while the memo's audio is made, pressed by mouse, Space and
// Return: the letters, blanks and Returns typed meanwhile start no second reading and play,
// transcribe or type nothing (the focus stays off the recordings' buttons below), Tab goes on
// from its place, and it has the focus back once the synthesis has ended, here failing.
TEST_F(MemoCardSelfTurningButtonsTest, ReadAloudGreyedWhileItsAudioIsMadeKeepsTheFocusInItsPlace)
{
    in.ttsConfig = TTSConfig();
    in.ttsConfig->apiKey = QStringLiteral("key");
    const SelfTurningButtons::Row row{
        .what = "朗读笔记, failing",
        .open =
            [this]() -> QAbstractButton * {
                shownCard();
                PointerEvents::enter(card);
                DSButton *readAloud = card->header()->toolbar()->button(MemoCardAction::readAloud);
                EXPECT_TRUE(readAloud);
                return readAloud;
            },
        .steps = {[this] {
            ASSERT_FALSE(speech.syntheses.empty());
            FakeSpeechServices::fail(speech.syntheses.back(), QStringLiteral("网络不可用"));
            QCoreApplication::processEvents();
            EXPECT_EQ(errors.last(), QStringLiteral("语音合成失败：网络不可用"));
        }}};
    SelfTurningButtons::check(row, [this] { return state(); });
}
