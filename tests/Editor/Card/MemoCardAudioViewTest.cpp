/*
 * Shows a whole memo card in a window and works its audio rows as a user would, by clicking their
 * buttons and reading their labels, visibility and positions. The card is built from the fixture's
 * inputs, so a test changes them before it calls showCard(). Playback runs on an installed fake
 * engine, which loads a file when told to and counts the players that are alive. Time and
 * animation also move by hand, so layout and labels can be checked at a known moment.
 */
#include "Core/Extensions/NotificationCenter.h"
#include "Core/Extensions/NotificationNames.h"
#include "Core/Storage/AttachmentManager.h"
#include "Core/Storage/DiskPaths.h"
#include "DesignSystem/DS.h"
#include "DesignSystem/DSButton.h"
#include "Editor/Card/MemoCardAudioSection.h"
#include "Editor/Card/MemoCardBody.h"
#include "Editor/Card/MemoCardView.h"
#include "Editor/Media/AudioPlayerView.h"
#include "Editor/Media/AudioTranscriptText.h"
#include "FakeSpeechServices.h"
#include "support/FakeAudioPlaybackEngine.h"
#include "support/ManualAnimationClock.h"
#include "support/ManualScheduler.h"
#include "support/TempRoot.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

QString u(const char *text)
{
    return QString::fromUtf8(text);
}

// A card with two audio rows: a described recording with a transcript and an interview
// known by its original name.
class MemoCardAudioViewTest : public ::testing::Test {
protected:
    // The sizes and the duration are chosen for their labels: 48,000 bytes read as "48.0 kB" and
    // 1,200,000 as "1.2 MB", in steps of 1000, and 83 seconds read as "1:23".
    MemoCardAudioViewTest()
    {
        root.write(QStringLiteral("2026-05-26/A1B2C3D4.m4a"), QByteArray(48'000, 'a'));
        root.write(QStringLiteral("2026-05-26/E5F6A7B8.mp3"), QByteArray(1'200'000, 'b'));
        in.date = QDate(2026, 5, 26);
        in.attachmentManager = &attachments;
        in.memo.seqNumber = 1;
        in.memo.time = QStringLiteral("09:30");
        in.memo.body = u("周一例会，顺便录了和老张的访谈。");
        in.memo.setAttachments({QStringLiteral("A1B2C3D4.m4a"), QStringLiteral("E5F6A7B8.mp3")});
        in.memo.editAttachmentDescriptions()[QStringLiteral("A1B2C3D4.m4a")] = u("周会录音");
        in.memo.editOriginalNames()[QStringLiteral("E5F6A7B8.mp3")] = u("老张访谈.mp3");
        AudioTranscript transcript;
        // Each segment has a start and a length, and they follow on without gaps: 0 to 2, 2 to 6
        // and 6 to 9 seconds. A position therefore falls into one segment.
        transcript.segments = {
            AudioTranscriptSegment(u("大家早上好。"), 0, 2.0),
            AudioTranscriptSegment(u("这周的重点是发布前的测试，每个人把自己负责的模块再走一遍。"), 2.0, 4.0),
            AudioTranscriptSegment(u("周五之前把问题清单整理出来，下周一一起过。"), 6.0, 3.0)};
        // Joins the full text from the segments, so the two cannot differ.
        for (const AudioTranscriptSegment &segment : transcript.segments)
            transcript.text += segment.text;
        in.memo.editAudioTranscripts()[QStringLiteral("A1B2C3D4.m4a")] = transcript;
        in.callbacks.onUpdate = [](const Memo &) {};
        // Answers at once with a finished, successful save.
        in.callbacks.onSave = [](const Memo &, const Memo &) {
            QPromise<void> done;
            done.start();
            done.finish();
            return done.future();
        };
        engine.durationOnLoad = 83;
    }
    // The theme is stored outside the fixture, so a test that changes it would otherwise colour
    // the tests after it.
    ~MemoCardAudioViewTest() override { DS::Theme::store(DS::Theme::morning); }

    // Builds a new window around a new card and returns the card, which the window owns. A second
    // call destroys the earlier window, so cards and rows obtained before it must not be used any
    // more.
    MemoCardView *showCard()
    {
        window = std::make_unique<QWidget>();
        window->setAutoFillBackground(true);
        QPalette palette = window->palette();
        palette.setColor(QPalette::Window, DS::Colors::appBackground());
        window->setPalette(palette);
        auto *layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(12, 12, 12, 12);
        auto *card = new MemoCardView(in, window.get(), clock.scheduler());
        layout->addWidget(card);
        // Takes up spare height below the card, so the card is not stretched to fill the window.
        layout->addStretch(1);
        window->resize(560, 200);
        window->show();
        // The text wraps, so the height depends on the width. The window is shown at a provisional
        // 200 first and then gets the height its content needs at a width of 560.
        const int height = layout->totalHeightForWidth(560);
        window->resize(560, height);
        QApplication::processEvents();
        return card;
    }

    // A card without audio has no section, which counts as no rows.
    static QList<AudioPlayerView *> rowsOf(MemoCardView *card)
    {
        return card->audioSection() ? card->audioSection()->rows() : QList<AudioPlayerView *>();
    }

    TempRoot root;
    AttachmentManager attachments{DiskPaths(root.path())};
    ManualScheduler clock;
    FakeAudioPlaybackEngine engine;
    // Puts the fake in place for the players that cards create themselves. It comes after engine,
    // which it refers to, and is therefore removed before it.
    FakeAudioPlaybackEngine::Installed installed{engine};
    MemoCardInputs in;
    // Declared last so that it is destroyed first: the card goes while the clock, the engine and
    // the attachments it was given still exist.
    std::unique_ptr<QWidget> window;
};

} // namespace

// Starting the second row takes the player away from the first. Row 0 falls back to "0:00 / 0:00",
// row 1 shows the 83 seconds as 1:23, and one engine player is left.
TEST_F(MemoCardAudioViewTest, TheRowsShareTheCardsOnePlayer)
{
    const FakeSpeechServices speech;
    MemoCardView *card = showCard();
    const QList<AudioPlayerView *> rows = rowsOf(card);
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0]->nameLabel()->text(), u("周会录音 · 48.0 kB"));
    EXPECT_EQ(rows[1]->nameLabel()->text(), u("老张访谈 · 1.2 MB"));

    QTest::mouseClick(rows[0]->playButton(), Qt::LeftButton);
    engine.finishLoading();
    QTest::mouseClick(rows[1]->playButton(), Qt::LeftButton);
    engine.finishLoading();
    EXPECT_EQ(rows[0]->timeLabel()->text(), QStringLiteral("0:00 / 0:00"));
    EXPECT_EQ(rows[1]->timeLabel()->text(), QStringLiteral("0:00 / 1:23"));
    EXPECT_EQ(engine.aliveCount(), 1);

    // Switching days, tags or views stops every card's audio.
    NotificationCenter::shared().post(NotificationNames::stopZaveloAudioPlayback);
    // Delivers events that the notification may have queued, since no event loop runs here.
    QApplication::sendPostedEvents();
    EXPECT_EQ(engine.aliveCount(), 0);
    EXPECT_EQ(rows[1]->timeLabel()->text(), QStringLiteral("0:00 / 0:00"));
}

// A card that leaves the feed (scrolled away and kept for reuse, or the feed gives way to
// another view) falls silent.
TEST_F(MemoCardAudioViewTest, PlaybackStopsWhenTheCardDisappears)
{
    MemoCardView *card = showCard();
    QTest::mouseClick(rowsOf(card)[1]->playButton(), Qt::LeftButton);
    engine.finishLoading();
    ASSERT_EQ(engine.aliveCount(), 1);
    ASSERT_TRUE(card->audioSection()->player().isPlaying());

    // Hiding is enough and the card need not be destroyed. The checks follow without processing
    // events, so the stop has to happen within hide().
    card->hide();
    EXPECT_EQ(engine.aliveCount(), 0);
    EXPECT_FALSE(card->audioSection()->player().isPlaying());
}

// No speech services are installed in this test. The button is then not created at all, so callers
// have to expect a null pointer.
TEST_F(MemoCardAudioViewTest, WithoutATranscriberTheRowsHaveNoTranscriptionButton)
{
    MemoCardView *card = showCard();
    ASSERT_EQ(rowsOf(card).size(), 2);
    EXPECT_EQ(rowsOf(card)[0]->transcribeButton(), nullptr);
}

// The section is made on demand: this card starts without one, and beginning a synthesis creates
// it to hold the progress row.
TEST_F(MemoCardAudioViewTest, TheToolbarsReadAloudStartsTheSynthesisAndShowsItsRow)
{
    const FakeSpeechServices speech(false, true);
    in.ttsConfig = TTSConfig();
    in.ttsConfig->apiKey = QStringLiteral("key");
    // Without attachments nothing but the read-aloud can bring the section into being.
    in.memo.setAttachments({});
    MemoCardView *card = showCard();
    EXPECT_EQ(card->audioSection(), nullptr) << "a card without audio makes no section";

    card->model().trigger(MemoCardAction::readAloud);
    ASSERT_EQ(speech.syntheses.size(), 1u);
    EXPECT_EQ(speech.syntheses[0].text, in.memo.body);
    ASSERT_NE(card->audioSection(), nullptr);
    ASSERT_NE(card->audioSection()->synthesisRow(), nullptr);
    EXPECT_TRUE(card->audioSection()->synthesisRow()->isVisible());
}

// The audio rows and the read-aloud row are sections of the card's column: 12 points apart,
// as every other section.
TEST_F(MemoCardAudioViewTest, AudioRowsKeepTheCardsSectionSpacing)
{
    const FakeSpeechServices speech(false, true);
    in.ttsConfig = TTSConfig();
    in.ttsConfig->apiKey = QStringLiteral("key");
    MemoCardView *card = showCard();
    card->model().trigger(MemoCardAction::readAloud);
    // The synthesis row has been added since the window got its height; without more room the
    // column would be squeezed and the gaps would not be true.
    window->resize(560, window->layout()->totalHeightForWidth(560));
    QApplication::processEvents();

    const QList<AudioPlayerView *> rows = rowsOf(card);
    ASSERT_EQ(rows.size(), 2);
    ASSERT_NE(card->audioSection()->synthesisRow(), nullptr);
    // The gaps are taken from geometry(), which is relative to the parent, so the comparison holds
    // for widgets in the same parent.
    const QList<QWidget *> column{rows[0], rows[1], card->audioSection()->synthesisRow()};
    // bottom() is the last row of pixels inside a widget, hence the extra 1. A row with top 0 and
    // height 40 has its bottom at 39; with the next top at 52 the gap is 52 - 39 - 1 = 12.
    for (int i = 1; i < column.size(); ++i)
        EXPECT_EQ(column[i]->geometry().top() - column[i - 1]->geometry().bottom() - 1, 12) << i;
}

// With ZAVELO_CARD_SCREENSHOTS set to a folder, saves "card-audio-<theme>.png" there: the
// first row playing with its transcript open, the second idle.
TEST_F(MemoCardAudioViewTest, BothThemesShowTwoRowsWithATranscriptOpen)
{
    const FakeSpeechServices speech;
    ManualAnimationClock unfolding;
    for (const DS::Theme theme : DS::Theme::allCases()) {
        // Stored before the card is built, because showCard() reads the background colour while it
        // sets up the window.
        DS::Theme::store(theme);
        MemoCardView *card = showCard();
        const QList<AudioPlayerView *> rows = rowsOf(card);
        ASSERT_EQ(rows.size(), 2);
        QTest::mouseClick(rows[0]->playButton(), Qt::LeftButton);
        engine.finishLoading();
        // 3.2 seconds lies in the second segment, which runs from 2 to 6. The player learns the
        // position when it next polls, so the clock moves on by one interval; the segment being
        // spoken is then marked with a background colour, which the text check below looks for.
        engine.last()->position = 3.2;
        clock.advance(AudioPlayerViewModel::pollInterval);
        ASSERT_NE(rows[0]->transcriptText(), nullptr);
        QTest::mouseClick(rows[0]->transcriptText()->toggleButton(), Qt::LeftButton);
        unfolding.advance(std::chrono::milliseconds(200)); // the transcript unfolds
        for (int level = 0; level < 6; ++level)            // each layout level asks its parent in turn
            QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        // The open transcript needs more height than showCard() gave the window.
        window->resize(560, window->layout()->totalHeightForWidth(560));
        QApplication::processEvents();

        EXPECT_TRUE(rows[0]->transcriptText()->textLabel()->isVisible());
        EXPECT_TRUE(rows[0]->transcriptText()->textLabel()->text().contains(QStringLiteral("background-color")));
        const QLabel *text = rows[0]->transcriptText()->textLabel();
        // A label lower than its height for this width would cut off the last lines of wrapped
        // text.
        EXPECT_GE(text->height(), text->heightForWidth(text->width())) << "the whole text shows";
        const QString folder = qEnvironmentVariable("ZAVELO_CARD_SCREENSHOTS");
        if (!folder.isEmpty()) {
            EXPECT_TRUE(
                window->grab().save(QDir(folder).filePath(QStringLiteral("card-audio-%1.png").arg(theme.rawValue()))));
        }
        // Ends playback before the next round replaces the window, so each theme starts from
        // silence.
        card->audioSection()->player().stop();
    }
}
