/*
 * Checks the side panel of the focus editor: tags, links, attachments, audio cells and the
 * recording card. Tests click or type in the panel's widgets and then read the widgets, the editor
 * model beneath, or both, since an edit goes to the model and comes back as changed rows. The
 * panel is built on the model the fixture owns, so inspect drops the old panel first, opens the
 * editor and builds a panel again. Playback, delays, the recorder, the save dialog and the
 * desktop's opener are replaced by scripted doubles that record calls or move on when told to.
 */
#include "Editor/Focus/FocusInspector.h"
#include "DesignSystem/DSButton.h"
#include "DesignSystem/DSColors.h"
#include "Editor/Focus/FocusAttachmentGrid.h"
#include "Editor/Focus/FocusAudioCell.h"
#include "Editor/Focus/FocusDialogFixture.h"
#include "Editor/Focus/FocusLinkRow.h"
#include "Editor/Focus/FocusLinkSection.h"
#include "Editor/Focus/FocusRecordingCard.h"
#include "Editor/Focus/FocusRemoveBadge.h"
#include "Editor/Focus/FocusRoundButton.h"
#include "Editor/Focus/FocusTagChip.h"
#include "Editor/Focus/FocusTagSection.h"
#include "Editor/MarkdownViews/PlainLabel.h"
#include "Editor/MarkdownViews/SidewaysScrollArea.h"
#include "Editor/Media/AttachmentCardView.h"
#include "Editor/Media/AttachmentOpener.h"
#include "Editor/Media/AudioPlayerView.h"
#include "Editor/Media/AudioPlayerViewModel.h"
#include "support/ScriptedSaveFileChooser.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QScrollBar>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTemporaryDir>
#include <vector>

namespace {

QString u(const char *text)
{
    return QString::fromUtf8(text);
}

// Reads the widgets and not the model, so that a chip missing from the row shows up as a
// difference.
QStringList chipTags(FocusTagSection *section)
{
    QStringList tags;
    for (FocusTagChip *chip : section->chips())
        tags.append(chip->tag());
    return tags;
}

// Where the slider's handle stands at `value`.
QPoint handleCentre(const QSlider *slider, int value)
{
    // QSlider keeps its own initStyleOption protected, so the option is filled in by hand. Both
    // position and value are set to the wanted value, which lets the style answer for a place
    // where the handle does not stand yet. The result is in the slider's own coordinates, as the
    // mouse events need.
    QStyleOptionSlider option;
    option.initFrom(slider);
    option.orientation = slider->orientation();
    option.minimum = slider->minimum();
    option.maximum = slider->maximum();
    option.sliderPosition = value;
    option.sliderValue = value;
    option.subControls = QStyle::SC_SliderGroove | QStyle::SC_SliderHandle;
    return slider->style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, slider).center();
}

} // namespace

// The inspector over the fixture's editor model, without the dialog around it.
class FocusInspectorTest : public FocusEditorTest {
protected:
    std::unique_ptr<FocusInspector> inspector;

    ~FocusInspectorTest() override { inspector.reset(); }

    FocusInspector &inspect(const Memo &memo)
    {
        // Opening replaces the editor, and the old panel was built on the one before, so the panel
        // has to go first.
        inspector.reset();
        open(memo);
        inspector = std::make_unique<FocusInspector>(*editor, false);
        inspector->resize(320, 900);
        inspector->show();
        return *inspector;
    }

    // Opens the editor on `memo` with a recorder whose state the test sets; the inspector is
    // the test's to build.
    ScriptedRecorder *openWithScriptedRecorder(const Memo &memo)
    {
        // Filled in by the factory through a reference to this local, so the factory has to run
        // before this method returns. Null means that no recorder was asked for, which the tests
        // check before use.
        ScriptedRecorder *scripted = nullptr;
        FocusEditorEnvironment withScripted = environment();
        withScripted.recordingController = [&scripted](QObject *parent) {
            return scripted = new ScriptedRecorder(parent);
        };
        editor = std::make_unique<FocusMemoEditorModel>(requestFor(memo), std::move(withScripted));
        editor->open();
        return scripted;
    }
};

TEST_F(FocusInspectorTest, TagFieldAddsCleanedTagsAndRefusesTheRest)
{
    Memo memo = StorageTestKit::memo(1, u("正文"));
    // The underscore tag gets no chip and is absent from the editor's tags too, as the end of the
    // test shows.
    memo.tags = {u("飞书"), u("_feishu_import")};
    put(today, memo);
    FocusTagSection *tags = inspect(memo).tagSection();
    EXPECT_EQ(chipTags(tags), QStringList{u("飞书")});

    struct Case {
        const char *typed;
        bool addable;
        QStringList chipsAfter;
        const char *fieldAfter;
    };
    // The cases build on one another, so chipsAfter also holds the tags of earlier rows. A tag
    // with an empty part, as in a//b or /读书, or with nothing after the # is refused. A tag already
    // there keeps the button enabled, but Return adds no second chip and leaves the text standing.
    // #读书， loses its # and the full-width comma on the way in.
    const Case cases[] = {
        {"a//b", false, {u("飞书")}, "a//b"},
        {"/读书", false, {u("飞书")}, "/读书"},
        {"#", false, {u("飞书")}, "#"},
        {"飞书", true, {u("飞书")}, "飞书"},
        {"日记/阅读", true, {u("飞书"), u("日记/阅读")}, ""},
        {"#读书，", true, {u("飞书"), u("日记/阅读"), u("读书")}, ""},
    };
    for (const Case &c : cases) {
        tags->addField()->clear();
        QTest::keyClicks(tags->addField(), QString());
        tags->addField()->setText(u(c.typed));
        // setText does not emit textEdited, which Qt keeps for edits by the user, so the signal is
        // sent by hand to bring the button up to date.
        Q_EMIT tags->addField()->textEdited(u(c.typed));
        EXPECT_EQ(tags->addButton()->isEnabled(), c.addable) << c.typed;
        QTest::keyClick(tags->addField(), Qt::Key_Return);
        EXPECT_EQ(chipTags(tags), c.chipsAfter) << c.typed;
        EXPECT_EQ(tags->addField()->text(), u(c.fieldAfter)) << c.typed;
    }

    tags->chips().first()->removeButton()->click();
    EXPECT_EQ(editor->tags(), (QStringList{u("日记/阅读"), u("读书")}));
    EXPECT_EQ(chipTags(tags), editor->tags());
}

TEST_F(FocusInspectorTest, EveryChipShowsAfterAnAddAndEachOfAThousandCanBeReachedAndRemoved)
{
    // Whether the chip lies, at least in part, inside the area the user sees.
    const auto seen = [](FocusTagSection *tags, FocusTagChip *chip) {
        // A chip scrolled out of the row can still count as visible to Qt, so its rectangle is
        // moved into viewport coordinates and tested for overlap. The height check rules out a row
        // squeezed flatter than its chips.
        const QRect inViewport(chip->mapTo(tags->chipArea()->viewport(), QPoint()), chip->size());
        return chip->isVisible() && tags->chipArea()->viewport()->rect().intersects(inViewport)
            && tags->chipArea()->viewport()->height() >= chip->height();
    };
    Memo memo = StorageTestKit::memo(1, u("正文"));
    memo.tags = {u("读书")};
    put(today, memo);
    FocusTagSection *tags = inspect(memo).tagSection();
    tags->addField()->setText(u("日记"));
    Q_EMIT tags->addField()->textEdited(u("日记"));
    QTest::keyClick(tags->addField(), Qt::Key_Return);
    QCoreApplication::processEvents();
    ASSERT_EQ(chipTags(tags), (QStringList{u("读书"), u("日记")}));
    for (FocusTagChip *chip : tags->chips())
        EXPECT_TRUE(seen(tags, chip)) << chip->tag().toStdString();

    Memo crowded = StorageTestKit::memo(2, u("正文"));
    for (int i = 0; i < 1000; ++i)
        crowded.tags.append(QStringLiteral("标签%1").arg(i));
    put(today, crowded);
    tags = inspect(crowded).tagSection();
    QCoreApplication::processEvents();
    ASSERT_EQ(tags->chips().size(), 1000);
    QScrollBar *bar = tags->chipArea()->horizontalScrollBar();
    EXPECT_TRUE(bar->isVisible()) << "the row shows that it goes on";
    EXPECT_TRUE(seen(tags, tags->chips().first()));
    EXPECT_FALSE(seen(tags, tags->chips().last()));
    // Scrolling to the end brings in the thousandth chip, 标签999, since counting starts at 0; a
    // mouse click then has to land on its button.
    bar->setValue(bar->maximum());
    FocusTagChip *last = tags->chips().last();
    ASSERT_TRUE(seen(tags, last));
    QTest::mouseClick(last->removeButton(), Qt::LeftButton);
    EXPECT_EQ(editor->tags().size(), 999);
    EXPECT_FALSE(editor->tags().contains(QStringLiteral("标签999")));
}

TEST_F(FocusInspectorTest, ChipsTakeTheirOwnColourElseTheAccent)
{
    // chipColor looks up the whole tag in the map it is given, so no panel is needed. A value that
    // is no colour, like nope, falls back to the accent as a missing entry does.
    const QMap<QString, QString> colours{{u("日记"), QStringLiteral("#FF8800")}, {u("坏"), QStringLiteral("nope")}};
    EXPECT_EQ(FocusTagSection::chipColor(u("日记"), colours), QColor(0xFF, 0x88, 0x00));
    // A child tag has no colour of its own: no inheriting from the root here.
    EXPECT_EQ(FocusTagSection::chipColor(u("日记/阅读"), colours), DS::Colors::accent());
    EXPECT_EQ(FocusTagSection::chipColor(u("坏"), colours), DS::Colors::accent());
}

TEST_F(FocusInspectorTest, LinksAreAddedCorrectedAndListedAfterThePause)
{
    const Memo memo = put(today, 1, QString());
    FocusLinkSection *links = inspect(memo).linkSection();
    EXPECT_TRUE(links->emptyHint()->isVisibleTo(inspector.get()));
    EXPECT_EQ(links->countLabel()->text(), QStringLiteral("0"));
    EXPECT_FALSE(links->inputRow()->isVisibleTo(inspector.get()));

    links->addButton()->click();
    ASSERT_TRUE(links->inputRow()->isVisibleTo(inspector.get()));
    EXPECT_EQ(links->inputField()->placeholderText(), u("添加链接"));
    QTest::keyClicks(links->inputField(), QStringLiteral("ftp://example.com"));
    EXPECT_FALSE(links->saveButton()->isEnabled());
    links->inputField()->clear();
    QTest::keyClicks(links->inputField(), QStringLiteral("example.com/a"));
    EXPECT_TRUE(links->saveButton()->isEnabled());
    QTest::keyClick(links->inputField(), Qt::Key_Return);
    EXPECT_EQ(editor->bodyText(), QStringLiteral("https://example.com/a"));
    EXPECT_TRUE(links->inputRow()->isVisibleTo(inspector.get())) << "ready for the next link";
    EXPECT_TRUE(links->inputField()->text().isEmpty());

    // The body changes at once, but the rows follow after a pause, which 220 ms of the scripted
    // clock covers.
    timers.advance(220ms);
    ASSERT_EQ(links->rows().size(), 1);
    EXPECT_EQ(links->countLabel()->text(), QStringLiteral("1"));
    EXPECT_FALSE(links->emptyHint()->isVisibleTo(inspector.get()));

    // Editing uses the same field as adding: the placeholder changes, the old address is filled in
    // and a cancel button appears. Saving replaces the address in the body and hides that button
    // again.
    links->rows().first()->editButton()->click();
    EXPECT_EQ(links->inputField()->placeholderText(), u("修改链接"));
    EXPECT_EQ(links->inputField()->text(), QStringLiteral("https://example.com/a"));
    EXPECT_TRUE(links->cancelButton()->isVisibleTo(inspector.get()));
    links->inputField()->selectAll();
    QTest::keyClicks(links->inputField(), QStringLiteral("HTTP://Example.com/B"));
    links->saveButton()->click();
    EXPECT_EQ(editor->bodyText(), QStringLiteral("HTTP://Example.com/B")) << "stored as typed";
    EXPECT_FALSE(links->cancelButton()->isVisibleTo(inspector.get()));
}

TEST_F(FocusInspectorTest, AttachmentsSplitIntoCardsAndAudioCellsAndLeaveOnlyTheMemo)
{
    Memo memo = StorageTestKit::memo(1, u("正文"));
    // b.MP3 shows that the ending is compared without regard to case. c has neither ending nor
    // file, and ../x.png leads out of the day folder; both still get a card.
    memo.setAttachments({QStringLiteral("a.png"), QStringLiteral("b.MP3"), QStringLiteral("c"), QStringLiteral("d.pdf"),
                         QStringLiteral("../x.png")});
    put(today, memo);
    for (const QString &name : {QStringLiteral("a.png"), QStringLiteral("b.MP3"), QStringLiteral("d.pdf")})
        dayFile(name);
    FocusInspector &shownInspector = inspect(memo);

    QStringList cards;
    for (AttachmentCardView *card : shownInspector.attachmentGrid()->cards())
        cards.append(card->content().filename);
    EXPECT_EQ(cards, (QStringList{QStringLiteral("a.png"), QStringLiteral("c"), QStringLiteral("d.pdf"),
                                  QStringLiteral("../x.png")}));
    EXPECT_TRUE(shownInspector.attachmentGrid()->cards().last()->content().filePath.isEmpty())
        << "a name leading out of the day folder has no file";
    ASSERT_EQ(shownInspector.audioCells().size(), 1);
    EXPECT_EQ(shownInspector.audioCells().first()->name(), QStringLiteral("b.MP3"));

    Q_EMIT shownInspector.attachmentGrid()->cards().first()->openRequested();
    // The preview leaves out a name without a usable path: a.png is in, ../x.png is not although
    // it ends in .png, which makes one.
    ASSERT_TRUE(editor->previewImage());
    EXPECT_EQ(editor->previewImage()->filePaths.size(), 1) << "images of the memo only";

    // Index 2 is d.pdf, as the audio file takes no place among the cards: a.png, c, d.pdf,
    // ../x.png.
    Q_EMIT shownInspector.attachmentGrid()->cards()[2]->removeRequested();
    shownInspector.audioCells().first()->removeButton()->click();
    EXPECT_EQ(editor->attachments(), (QStringList{QStringLiteral("a.png"), QStringLiteral("c"), QStringLiteral("../x.png")}));
    EXPECT_TRUE(shownInspector.audioCells().isEmpty());
    EXPECT_EQ(shownInspector.attachmentGrid()->cards().size(), 3);
    EXPECT_TRUE(inDay(QStringLiteral("d.pdf")) && inDay(QStringLiteral("b.MP3"))) << "files go only with a save";
}

TEST_F(FocusInspectorTest, AudioCellPlaysPausesAndShowsTheEditorsOnePosition)
{
    Memo memo = StorageTestKit::memo(1, u("正文"));
    memo.setAttachments({QStringLiteral("rec.m4a")});
    put(today, memo);
    dayFile(QStringLiteral("rec.m4a"));
    FocusAudioCell *cell = inspect(memo).audioCells().value(0);
    ASSERT_NE(cell, nullptr);
    EXPECT_TRUE(cell->titleLabel()->text().startsWith(u("M4A 文件")));
    EXPECT_EQ(cell->downloadButton()->toolTip(), u("下载音频"));
    EXPECT_EQ(cell->slider()->toolTip(), u("拖动调整播放位置"));

    // The length is given to the engine before the click, as it is taken up when the file loads.
    audio.durationOnLoad = 75.9;
    cell->playButton()->click();
    audio.finishLoading();
    QCoreApplication::processEvents();
    ASSERT_TRUE(cell->isPlaying());
    // Half of 75.9 s is 37.95 s. Both times drop the fraction, giving 0:37 and 1:15, and the
    // slider stands near the middle of its steps, with 2 allowed for rounding.
    audio.last()->position = 75.9 / 2;
    timers.advance(100ms);
    EXPECT_EQ(cell->timeLabel()->text(), QStringLiteral("0:37 / 1:15"));
    EXPECT_NEAR(cell->slider()->value(), FocusAudioCell::sliderSteps / 2, 2);

    cell->playButton()->click();
    EXPECT_FALSE(cell->isPlaying());
    EXPECT_EQ(cell->slider()->value(), 0);
}

// A card's audio row and the focus editor's audio cell each show the playback on their
// slider except while it is held. A file that plays to its end while the knob is held
// shows its start once the knob is let go.
TEST_F(FocusInspectorTest, AnAudioSliderLetGoAfterItsFileEndedShowsTheStart)
{
    struct Controls {
        QSlider *slider;
        DSButton *play;
        QLabel *time;
    };
    // Declared before the window and so destroyed after it: the row inside the window was given a
    // pointer to this player.
    AudioPlayerViewModel cardPlayer(timers.scheduler(), &audio);
    QWidget cardWindow;
    const struct {
        const char *what;
        std::function<Controls()> show;
    } rows[] = {
        {"card row",
         [&] {
             auto *row = new AudioPlayerView(&cardPlayer, &cardWindow);
             AudioPlayerView::Content content;
             content.filename = QStringLiteral("rec.m4a");
             content.filePath = QStringLiteral("/day/rec.m4a");
             content.displayName = u("录音");
             row->setContent(content, {});
             cardWindow.resize(560, 80);
             // No layout manages the row, so it gets its size by hand; the handle positions used
             // for the mouse depend on it.
             row->resize(560, 80);
             cardWindow.show();
             return Controls{row->slider(), row->playButton(), row->timeLabel()};
         }},
        {"focus cell",
         [&] {
             Memo memo = StorageTestKit::memo(1, u("正文"));
             memo.setAttachments({QStringLiteral("rec.m4a")});
             put(today, memo);
             dayFile(QStringLiteral("rec.m4a"));
             FocusAudioCell *cell = inspect(memo).audioCells().value(0);
             return Controls{cell->slider(), cell->playButton(), cell->timeLabel()};
         }},
    };
    audio.durationOnLoad = 3;
    for (const auto &row : rows) {
        SCOPED_TRACE(row.what);
        const Controls controls = row.show();
        QSlider *slider = controls.slider;
        ASSERT_TRUE(slider->isVisible());
        // Nine tenths of the way: 0.9 × 3 s is the 2.7 s checked below, leaving 0.3 s to play.
        const int held = slider->maximum() * 9 / 10;

        QTest::mousePress(slider, Qt::LeftButton, {}, handleCentre(slider, slider->value()));
        QTest::mouseMove(slider, handleCentre(slider, held));
        ASSERT_TRUE(slider->isSliderDown());
        ASSERT_NEAR(slider->value(), held, slider->maximum() / 100);
        // The play button was not pressed: dragging the slider asks for the file, which starts at
        // the chosen place once loaded.
        audio.finishLoading();
        ASSERT_TRUE(audio.last() && audio.last()->playing);
        EXPECT_NEAR(audio.last()->position, 2.7, 0.05);
        // Held for 1.5 s, while the last 0.3 s of the file play.
        audio.last()->position = 3;
        audio.last()->playing = false;
        // The ticks in this time find the file ended while the knob is held and the slider is not
        // moved by playback. The release has to bring it up to date itself: without that it would
        // stay near 90 % although the time reads 0:00.
        timers.advance(1500ms);
        QTest::mouseRelease(slider, Qt::LeftButton, {}, handleCentre(slider, held));

        EXPECT_FALSE(slider->isSliderDown());
        EXPECT_EQ(controls.play->symbol(), QStringLiteral("play.circle.fill"));
        EXPECT_EQ(controls.time->text(), QStringLiteral("0:00 / 0:03"));
        EXPECT_EQ(slider->value(), 0);
    }
}

TEST_F(FocusInspectorTest, RecordingCardShowsTheRecordersThreeFacesAndIsAbsentWithoutOne)
{
    // Without a recorder in the environment the panel builds no card. openWithScriptedRecorder
    // then supplies its own, so this setting no longer matters.
    withRecorder = false;
    const Memo memo = put(today, 1, QString());
    EXPECT_EQ(inspect(memo).recordingCard(), nullptr);

    ScriptedRecorder *scripted = openWithScriptedRecorder(memo);
    FocusInspector panel(*editor, false);
    FocusRecordingCard *card = panel.recordingCard();
    ASSERT_NE(card, nullptr);
    ASSERT_NE(scripted, nullptr);
    EXPECT_EQ(card->face(), FocusRecordingCard::Face::Start);
    card->startButton()->click();
    EXPECT_EQ(scripted->starts, 1);

    struct Time {
        int seconds;
        const char *shown;
    };
    // Minutes run on past an hour, so 3600 s reads 60:00. The seconds are assigned before the call
    // to set, after which the label is read.
    for (const Time &t : {Time{0, "0:00"}, Time{59, "0:59"}, Time{60, "1:00"}, Time{3600, "60:00"}}) {
        scripted->seconds = t.seconds;
        scripted->set(true, false, false);
        EXPECT_EQ(card->elapsedLabel()->text(), QString::fromLatin1(t.shown));
    }
    EXPECT_EQ(card->face(), FocusRecordingCard::Face::Recording);
    EXPECT_EQ(card->pauseButton()->symbol(), QStringLiteral("pause.fill"));
    card->pauseButton()->click();
    EXPECT_EQ(scripted->pauses, 1);
    // The flags are, in order, recording, paused and transcribing. The one button pauses or
    // resumes by the second flag, and its symbol changes with it.
    scripted->set(true, true, false);
    EXPECT_TRUE(card->isDotPaused());
    EXPECT_EQ(card->pauseButton()->symbol(), QStringLiteral("play.fill"));
    card->pauseButton()->click();
    EXPECT_EQ(scripted->resumes, 1);
    card->stopButton()->click();
    card->cancelButton()->click();
    EXPECT_EQ(scripted->finishes, 1);
    EXPECT_EQ(scripted->cancels, 1);

    scripted->set(false, false, true);
    EXPECT_EQ(card->face(), FocusRecordingCard::Face::Transcribing);
    EXPECT_EQ(card->statusLabel()->text(), u("正在转文字..."));
    scripted->status = u("正在转写第 2/3 段");
    scripted->set(false, false, true);
    EXPECT_EQ(card->statusLabel()->text(), u("正在转写第 2/3 段"));
    scripted->set(false, false, false);
    EXPECT_EQ(card->face(), FocusRecordingCard::Face::Start);
}

// The press shows the recording face at once; until the microphone has started it says so
// instead of the time, whole at the inspector's narrowest, beside the three buttons.
TEST_F(FocusInspectorTest, TheRecordingCardSaysTheMicrophoneStartsUntilItsFirstSound)
{
    ScriptedRecorder *scripted = openWithScriptedRecorder(put(today, 1, QString()));
    ASSERT_NE(scripted, nullptr);
    // The inspector at its narrowest.
    FocusInspector panel(*editor, false);
    panel.resize(260, 900);
    panel.show();
    FocusRecordingCard *card = panel.recordingCard();
    ASSERT_NE(card, nullptr);

    // starting goes along with recording and does not replace it, so the face is Recording while
    // the label differs.
    scripted->starting = true;
    scripted->set(true, false, false);
    QCoreApplication::processEvents();
    EXPECT_EQ(card->face(), FocusRecordingCard::Face::Recording);
    PlainLabel *starting = card->startingLabel();
    EXPECT_TRUE(starting->isVisible());
    EXPECT_FALSE(card->elapsedLabel()->isVisible());
    EXPECT_EQ(starting->text(), u("正在启动麦克风…"));
    // A label shortened for lack of room would be narrower than its full text. The check after it
    // compares positions, which works as long as label and button share a parent.
    EXPECT_GE(starting->width(), starting->fontMetrics().horizontalAdvance(starting->text())) << "the text is whole";
    EXPECT_LT(starting->geometry().right(), card->pauseButton()->geometry().left()) << "clear of the buttons";
    EXPECT_TRUE(card->pauseButton()->isVisible());
    EXPECT_TRUE(card->stopButton()->isVisible());
    EXPECT_TRUE(card->cancelButton()->isVisible());

    scripted->starting = false;
    scripted->set(true, false, false);
    EXPECT_FALSE(starting->isVisible());
    EXPECT_TRUE(card->elapsedLabel()->isVisible());
}

TEST_F(FocusInspectorTest, DownloadRevealAndOpenTreatAMissingOrUnsafeNameAsMissing)
{
    Memo memo = StorageTestKit::memo(1, u("正文"));
    memo.setAttachments(
        {QStringLiteral("ok.m4a"), QStringLiteral("lost.m4a"), QStringLiteral("../x.m4a"), QStringLiteral("doc.pdf")});
    put(today, memo);
    dayFile(QStringLiteral("ok.m4a"), "sound");
    dayFile(QStringLiteral("doc.pdf"));
    QStringList opened;
    QStringList revealed;
    // setPlatform hands back the former callbacks, kept for the end of the test. The last two
    // callbacks write to one list, so revealing a file or a folder counts alike.
    const AttachmentOpener::Platform previous = AttachmentOpener::setPlatform(
        {[&opened](const QString &path) { return opened.append(path), true; },
         [&revealed](const QString &path) { return revealed.append(path), true; },
         [&revealed](const QString &folder) { return revealed.append(folder), true; }});
    ScopedSaveFileChooser chooser;
    QTemporaryDir outside;
    chooser.answer = outside.filePath(QStringLiteral("copy.m4a"));
    FocusInspector &shownInspector = inspect(memo);
    ASSERT_EQ(shownInspector.audioCells().size(), 3);

    struct Case {
        int cell;
        std::optional<QString> error;
        qsizetype reveals; // a missing file is still handed over; an unsafe name never
    };
    // ok.m4a opens the dialog and can be revealed. lost.m4a is a proper name without a file: an
    // error and no dialog, but still one reveal. ../x.m4a gives an error and reaches neither.
    const Case cases[] = {
        {0, std::nullopt, 1},
        {1, u("附件不存在：lost.m4a"), 1},
        {2, u("附件不存在：../x.m4a"), 0},
    };
    for (const Case &c : cases) {
        FocusAudioCell *cell = shownInspector.audioCells()[c.cell];
        const size_t asked = chooser.requests.size();
        cell->downloadButton()->click();
        EXPECT_EQ(chooser.requests.size(), asked + (c.error ? 0 : 1)) << cell->name().toStdString();
        if (c.error) {
            EXPECT_EQ(editor->focusError(), c.error);
        }
        // Emptied so that the count belongs to this cell alone; the last entry of the menu is the
        // one that reveals.
        revealed.clear();
        cell->contextMenu()->actions().last()->trigger();
        EXPECT_EQ(revealed.size(), c.reveals) << cell->name().toStdString();
    }
    // The proposed name is made from the shown title, not from the stored ok.m4a.
    EXPECT_EQ(chooser.requests.front().proposedName, u("M4A 文件.m4a"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !chooser.saved().empty(); }, 10000));
    EXPECT_EQ(chooser.saved(), std::vector<QString>{*chooser.answer});
    EXPECT_TRUE(QFile::exists(*chooser.answer));

    revealed.clear();
    shownInspector.revealAttachment(QStringLiteral("../x.m4a"));
    shownInspector.openAttachment(QStringLiteral("../x.m4a"));
    EXPECT_TRUE(revealed.isEmpty());
    EXPECT_TRUE(opened.isEmpty());
    // doc.pdf is the first card, as the audio files have cells instead. One open with its full
    // path shows that the empty lists above came from the name and not from a callback that does
    // nothing.
    Q_EMIT shownInspector.attachmentGrid()->cards().first()->openRequested();
    ASSERT_EQ(opened.size(), 1);
    EXPECT_TRUE(opened.first().endsWith(QStringLiteral("/doc.pdf")));
    // The callbacks write into locals of this test, so the former ones are put back before those
    // locals go.
    AttachmentOpener::setPlatform(previous);
}
