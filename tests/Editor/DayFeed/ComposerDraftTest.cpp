#include "ComposerFixture.h"

#include "Core/Extensions/NotificationCenter.h"
#include "Core/Extensions/NotificationNames.h"
#include "Core/Extensions/UserDefaults.h"
#include "Core/Storage/Backup/BackupManager.h"
#include "Core/Storage/Drafts/DraftWriteQueue.h"
#include "Core/Storage/Drafts/QuickInputDraft.h"
#include "Core/Storage/StartupMaintenance.h"
#include "support/PrivateUserDefaults.h"
#include "support/QueueHold.h"
#include "support/ScopedTimeZone.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <optional>
#include <string>
#include <thread>

namespace {

class ComposerDraftTest : public ComposerTest {
protected:
    QString draftPath() const { return paths.rootPath() + QStringLiteral("/.drafts/quick-input.json"); }
    // The text the draft file holds now, whatever is still queued for it.
    QString textInDraftFile() const
    {
        QFile file(draftPath());
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QJsonDocument::fromJson(file.readAll()).object().value(QStringLiteral("text")).toString();
    }

    DraftStore::QuickInputDraft draftWithText(const QString &text) const
    {
        DraftStore::QuickInputDraft draft;
        draft.text = text;
        draft.selectedDate = today.startOfDay();
        draft.updatedAt = QDateTime(today.addDays(-2), QTime(8, 0));
        return draft;
    }
};

TEST_F(ComposerDraftTest, TenKeystrokesWithin700MillisecondsWriteTheDraftOnce700AfterTheLast)
{
    type(QStringLiteral("0123456789"), 60ms);
    // The last keystroke came 60 ms ago: the draft is still 640 ms away.
    timers.advance(639ms);
    flushDrafts();
    EXPECT_FALSE(QFile::exists(draftPath()));

    timers.advance(1ms);
    ASSERT_TRUE(draftOnDisk());
    EXPECT_EQ(draftOnDisk()->text, QStringLiteral("0123456789"));
    EXPECT_EQ(timers.pendingCount(), 0);
}

// Leaving the composer (hidden, inactive) queues the draft without waiting for the disk, which
// a backup may keep busy for long; quitting and maintenance, after which nothing more runs or
// the data is replaced, write it before returning.
TEST_F(ComposerDraftTest, LeavingQueuesTheDraftWhileQuittingAndMaintenanceWriteItFirst)
{
    composer->installLifecycleSaves();
    struct Case {
        const char *name;
        bool writesBeforeReturning;
        std::function<void()> trigger;
    };
    const std::vector<Case> cases{
        {"hidden", false, [&] { composer->viewHidden(); }},
        {"inactive", false,
         [&] {
             QMetaObject::invokeMethod(QCoreApplication::instance(), "applicationStateChanged", Qt::DirectConnection,
                                       Q_ARG(Qt::ApplicationState, Qt::ApplicationInactive));
         }},
        {"quit", true,
         [&] { QMetaObject::invokeMethod(QCoreApplication::instance(), "aboutToQuit", Qt::DirectConnection); }},
        {"maintenance", true, [&] { NotificationCenter::shared().post(NotificationNames::zaveloDataMaintenance); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        composer->setInputText(QStringLiteral("写到一半 ") + QString::fromLatin1(c.name));
        if (c.writesBeforeReturning) {
            c.trigger();
            EXPECT_EQ(textInDraftFile(), composer->inputText());
            continue;
        }
        QueueHold hold([](std::function<void()> job) { DraftWriteQueue::shared().submit(std::move(job)); });
        c.trigger();
        ASSERT_TRUE(model->draftStore().loadQuickInputDraft());
        EXPECT_EQ(model->draftStore().loadQuickInputDraft()->text, composer->inputText()) << "seen at once";
        EXPECT_TRUE(hold.release()) << "the window waited for the disk";
        ASSERT_TRUE(draftOnDisk());
        EXPECT_EQ(draftOnDisk()->text, composer->inputText());
    }
}

TEST_F(ComposerDraftTest, MaintenancePausesARunningRecordingBeforeSaving)
{
    recorder->setRecording(true);
    recorder->path = paths.rootPath() + QStringLiteral("/.drafts/recordings/voice_1.m4a");
    composer->prepareForDataMaintenance();
    EXPECT_EQ(recorder->pauses, 1);
    ASSERT_TRUE(model->draftStore().loadQuickInputDraft());
}

TEST_F(ComposerDraftTest, RestoreLeavesAComposerThatHoldsAnything)
{
    model->draftStore().saveQuickInputDraft(draftWithText(QStringLiteral("草稿")));
    struct Case {
        const char *name;
        std::function<void()> fill;
    };
    const std::vector<Case> cases{
        {"a single space", [&] { composer->setInputText(QStringLiteral(" ")); }},
        {"a pending attachment",
         [&] {
             composer->adoptAttachment({QStringLiteral("a1b2c3d4.png"), QStringLiteral("猫.png")});
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto fresh = makeComposer(seams());
        std::swap(composer, fresh);
        c.fill();
        const QString before = composer->inputText();
        composer->restoreQuickInputDraftIfNeeded();
        settleComposer();
        EXPECT_EQ(composer->inputText(), before);
    }
}

TEST_F(ComposerDraftTest, ABlankDraftIsNeitherAppliedNorRemovedUntilTheNextSave)
{
    model->draftStore().saveQuickInputDraft(draftWithText(QStringLiteral("x")));
    // Written behind the store's back: only white space.
    QFile file(draftPath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QJsonObject json = QJsonDocument::fromJson(file.readAll()).object();
    file.close();
    json.insert(QStringLiteral("text"), QStringLiteral("  \n "));
    root.write(QStringLiteral(".drafts/quick-input.json"), QJsonDocument(json).toJson());

    composer->viewShown();
    settleComposer();
    EXPECT_TRUE(composer->inputText().isEmpty());
    EXPECT_TRUE(QFile::exists(draftPath()));

    composer->saveQuickInputDraft();
    flushDrafts();
    EXPECT_FALSE(QFile::exists(draftPath()));
}

// The draft is read and decoded on a worker. Until it is in the composer, no save may put the
// still empty composer over it; what is typed meanwhile follows it, and a quit meanwhile
// writes both, or the typing alone when there was no draft.
TEST_F(ComposerDraftTest, ADraftOnItsWayIsNeitherOverwrittenNorLostNorIsWhatIsTypedMeanwhile)
{
    struct Case {
        const char *name;
        std::optional<QString> draft;
        QString afterQuit;
    };
    const QList<Case> cases = {
        {"a draft on disk", QStringLiteral("昨晚的草稿"), QStringLiteral("昨晚的草稿\n\n刚打的字")},
        {"no draft", std::nullopt, QStringLiteral("刚打的字")},
    };
    composer->installLifecycleSaves();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        composer->setInputText(QString());
        timers.advance(ComposerModel::draftSaveDelay);
        flushDrafts();
        ASSERT_FALSE(QFile::exists(draftPath()));
        if (c.draft)
            model->draftStore().saveQuickInputDraft(draftWithText(*c.draft));

        composer->viewShown();
        EXPECT_TRUE(composer->inputText().isEmpty()) << "read on the main thread";
        EXPECT_FALSE(composer->beginInputMemoEditing(put(today, 1, QStringLiteral("别的")), today))
            << "an edit would take the place of a draft on its way";
        composer->setInputText(QStringLiteral("刚打的字"));
        timers.advance(ComposerModel::draftSaveDelay);
        if (c.draft) {
            EXPECT_EQ(textInDraftFile(), *c.draft) << "overwritten by a save while the draft was read";
        }
        composer->viewHidden();
        QMetaObject::invokeMethod(QCoreApplication::instance(), "aboutToQuit", Qt::DirectConnection);
        EXPECT_EQ(textInDraftFile(), c.afterQuit);

        settleComposer();
        timers.advance(0ms);
        EXPECT_EQ(composer->inputText(), c.afterQuit);
        ASSERT_TRUE(draftOnDisk());
        EXPECT_EQ(draftOnDisk()->text, c.afterQuit);
    }
}

// A draft of six lines or more turns focus writing on as it arrives; its text goes in on the
// next turn, so the switch's cross-fade never waits for a long text to be put in.
TEST_F(ComposerDraftTest, ALongDraftTurnsFocusWritingOnAndGoesInOnTheNextTurn)
{
    const QString lines = QStringLiteral("一\n二\n三\n四\n五\n六");
    model->draftStore().saveQuickInputDraft(draftWithText(lines));
    composer->restoreQuickInputDraftIfNeeded();
    settleComposer();
    EXPECT_TRUE(composer->isFocusWritingMode());
    EXPECT_TRUE(composer->inputText().isEmpty());
    // A save meanwhile would put the composer, still empty, over the draft.
    composer->saveQuickInputDraft();
    flushDrafts();
    EXPECT_EQ(textInDraftFile(), lines);

    timers.advance(0ms);
    EXPECT_EQ(composer->inputText(), lines);
    EXPECT_EQ(composer->inputCharCount(), 6);
}

TEST_F(ComposerDraftTest, RestoreFillsTheComposerAndSavesOnlyAfterTheTextHandlersRan)
{
    DraftStore::QuickInputDraft draft = draftWithText(QStringLiteral("我爱coffee"));
    draft.pendingAttachments = {QStringLiteral("dated.png"), QStringLiteral("undated.png")};
    draft.pendingAttachmentDates.insert(QStringLiteral("dated.png"), today.addDays(-5).startOfDay());
    draft.selectedMood = 4;
    model->draftStore().saveQuickInputDraft(draft);

    composer->restoreQuickInputDraftIfNeeded();
    settleComposer();

    EXPECT_EQ(composer->inputText(), QStringLiteral("我爱coffee"));
    EXPECT_EQ(composer->inputCharCount(), 3); // at once, without the count's delay
    EXPECT_EQ(composer->selectedMood(), 4);
    // Without a recorded day an attachment takes the moment of the draft's last save.
    EXPECT_EQ(composer->pendingAttachmentDates().value(QStringLiteral("undated.png")), draft.updatedAt);
    EXPECT_EQ(composer->pendingAttachmentDates().value(QStringLiteral("dated.png")), today.addDays(-5).startOfDay());
    EXPECT_EQ(composer->pendingAttachmentDateFallback(), draft.updatedAt);
    // The restore's own changes schedule the usual debounced save after it returned.
    EXPECT_GT(timers.pendingCount(), 0);
}

// A draft written on another day shows that day, one without memos too, whatever reloads
// the timeline shown meanwhile (as the start-up maintenance does); a timeline the user chose
// while the draft was read stays.
TEST_F(ComposerDraftTest, ADraftOfAnotherDayShowsThatDayUnlessAnotherTimelineWasChosenMeanwhile)
{
    const QDate filled = today.addDays(-3);
    const QDate empty = today.addDays(-5);
    put(filled, 1, QStringLiteral("那天的笔记"));
    put(today.addDays(-9), 1, QStringLiteral("更早的笔记"));
    const auto nothing = [] {};
    const auto reload = [&] { model->refreshCurrentTimeline(true); };
    const struct {
        const char *name;
        QDate draftDay;
        std::function<void()> whileRead;
        std::function<void()> onceIn;
        DayViewModel::TimelineMode mode;
        QDate shownDay;
        int shown;
    } cases[] = {
        {"a day with memos", filled, nothing, nothing, DayViewModel::TimelineMode::day, filled, 1},
        {"a day without memos", empty, nothing, nothing, DayViewModel::TimelineMode::day, empty, 0},
        {"a reload while the draft is read", filled, reload, nothing, DayViewModel::TimelineMode::day, filled, 1},
        {"a reload as the draft goes in", filled, nothing, reload, DayViewModel::TimelineMode::day, filled, 1},
        {"a tag chosen while the draft is read", filled, [&] { model->loadMemosWithTag(QStringLiteral("工作")); },
         nothing, DayViewModel::TimelineMode::filtered, today, 0},
    };
    for (const auto &expected : cases) {
        SCOPED_TRACE(expected.name);
        composer->setInputText({});
        model->loadDay(today);
        model->loadAllMemos();
        settleComposer();
        DraftStore::QuickInputDraft draft = draftWithText(QStringLiteral("别的一天"));
        draft.selectedDate = expected.draftDay.startOfDay();
        model->draftStore().saveQuickInputDraft(draft);

        composer->restoreQuickInputDraftIfNeeded();
        expected.whileRead();
        // The draft goes in; what its restore started is still to run.
        for (int i = 0; i < 10 && composer->inputText().isEmpty(); ++i) {
            if (background->pending() > 0)
                background->runNext();
            QCoreApplication::processEvents();
        }
        ASSERT_EQ(composer->inputText(), QStringLiteral("别的一天"));
        expected.onceIn();
        settleComposer();
        EXPECT_EQ(model->timelineMode(), expected.mode);
        EXPECT_EQ(model->selectedDate(), expected.shownDay);
        EXPECT_EQ(model->allMemos().size(), expected.shown);
    }
}

TEST_F(ComposerDraftTest, AnEditRestoredAfterTheMemoChangedElsewhereReportsTheConflictAndKeepsTheDraft)
{
    const QDate day = today.addDays(-1);
    const Memo shown = put(day, 3, QStringLiteral("原来的"));
    DraftStore::QuickInputDraft draft = draftWithText(QStringLiteral("改过的"));
    draft.editingMemo = shown;
    draft.editingMemoDate = day.startOfDay();
    model->draftStore().saveQuickInputDraft(draft);
    // Meanwhile another writer changed the memo.
    Memo outside = shown;
    outside.body = QStringLiteral("别处改的");
    put(day, outside);

    composer->restoreQuickInputDraftIfNeeded();
    settleComposer();
    ASSERT_TRUE(composer->inputEditContext());
    EXPECT_EQ(model->selectedDate(), day);
    EXPECT_EQ(composer->inputEditContext()->baseline, shown);

    composer->submitMemo();
    settleComposer();
    EXPECT_EQ(onDisk(day, 3)->body, QStringLiteral("别处改的"));
    EXPECT_EQ(composer->aiError(),
              QStringLiteral("笔记已在其他位置修改，已保留磁盘内容和当前草稿。请重新打开并核对两份内容。"));
    EXPECT_EQ(composer->inputText(), QStringLiteral("改过的"));
    ASSERT_TRUE(draftOnDisk());
    EXPECT_EQ(draftOnDisk()->text, QStringLiteral("改过的"));
}

// An edit taken up again after a restart expects on disk the file it started from, as it did
// before the restart: whichever copy of the memo the composer was handed (the card's, or the
// focus editor's working copy with a changed text and a tag of its own), and wherever the day
// began in UTC. The draft comes back from its file, the memo from its own.
TEST_F(ComposerDraftTest, ARestoredEditSavesOverTheFileItStartedFromAndReportsAChangeMadeElsewhere)
{
    const QDate day = today.addDays(-1);
    struct Case {
        const char *name;
        bool focusEditorsCopy;
        bool changedElsewhere;
        const char *zone; // nullptr: the machine's own
    };
    const Case cases[] = {
        {"the card's copy, the memo unchanged", false, false, nullptr},
        {"the focus editor's copy, the memo unchanged", true, false, nullptr},
        {"the card's copy, the memo changed elsewhere", false, true, nullptr},
        {"the focus editor's copy, the memo changed elsewhere", true, true, nullptr},
        {"the card's copy east of UTC, the memo unchanged", false, false, "Asia/Shanghai"},
    };
    const QString conflict =
        QStringLiteral("笔记已在其他位置修改，已保留磁盘内容和当前草稿。请重新打开并核对两份内容。");
    int seqNumber = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::optional<ScopedTimeZone> zone;
        if (c.zone)
            zone.emplace(c.zone);
        const QString file = StorageTestKit::dayRelative(day, DiskPaths::memoFileName(++seqNumber));
        put(day, seqNumber, QStringLiteral("原来的"));
        const Memo onFile = *onDisk(day, seqNumber);
        Memo handed = onFile;
        if (c.focusEditorsCopy) {
            handed.body = QStringLiteral("专注里改的");
            handed.tags.append(QStringLiteral("专注"));
        }

        composer = makeComposer(seams());
        ASSERT_TRUE(editInComposer(handed, day));
        type(QStringLiteral("，续写"));
        composer->writeQuickInputDraftToDisk(); // the quit
        composer.reset();
        if (c.changedElsewhere) {
            Memo outside = onFile;
            outside.body = QStringLiteral("别处改的");
            put(day, outside);
        }
        const QByteArray before = root.read(file);

        composer = makeComposer(seams()); // the next start
        composer->restoreQuickInputDraftIfNeeded();
        settleComposer();
        ASSERT_TRUE(composer->inputEditContext());
        EXPECT_EQ(composer->inputEditContext()->bannerText(),
                  QStringLiteral("正在编辑 2025-03-13 第 %1 条").arg(seqNumber, 3, 10, QLatin1Char('0')));
        composer->submitMemo();
        settleComposer();

        const QString typed = handed.body + QStringLiteral("，续写");
        if (c.changedElsewhere) {
            EXPECT_EQ(composer->aiError(), conflict);
            EXPECT_EQ(root.read(file), before);
            ASSERT_TRUE(draftOnDisk());
            EXPECT_EQ(draftOnDisk()->text, typed);
        } else {
            EXPECT_EQ(composer->aiError(), std::nullopt);
            const std::optional<Memo> saved = onDisk(day, seqNumber);
            ASSERT_TRUE(saved);
            EXPECT_EQ(saved->body, typed);
            EXPECT_EQ(saved->tags, handed.tags);
            EXPECT_FALSE(draftOnDisk());
        }
        composer->cancelInputMemoEditing();
        flushDrafts();
    }
}

// A quit in one zone and the next start in another, the clock near a midnight: the draft's
// days are those it was written on. The edit comes back on its memo and its send lands there;
// a picture pasted into a new memo is found in the day it was stored in and goes with the memo;
// the day shown is the draft's, not the start's own today.
TEST_F(ComposerDraftTest, AStartInAnotherZoneFindsTheDaysTheDraftWasWrittenOn)
{
    const struct {
        const char *name;
        const char *writer;
        const char *reader;
        QTime wallClock;
    } directions[] = {
        {"east to west", "Asia/Shanghai", "America/New_York", QTime(0, 30)},
        {"west to east", "America/New_York", "Asia/Shanghai", QTime(23, 30)},
    };
    int seqNumber = 7;
    const auto quitAndStartAgain = [&](const auto &direction, bool edit) {
        const Memo memo = put(today, ++seqNumber, QStringLiteral("原来的"));
        const QString picture = QStringLiteral("pasted%1.png").arg(seqNumber);
        QDateTime quitAt;
        {
            const ScopedTimeZone writer(direction.writer);
            clock.set(QDateTime(today, direction.wallClock));
            quitAt = clock.now().toUTC();
            model->loadDay(today);
            settle();
            composer = makeComposer(seams());
            if (edit)
                ASSERT_TRUE(editInComposer(memo, today));
            else
                composer->adoptAttachment({attachment(today, picture), QStringLiteral("截图.png")});
            type(QStringLiteral("，续写"));
            composer->writeQuickInputDraftToDisk(); // the quit
            composer.reset();
        }
        const ScopedTimeZone reader(direction.reader);
        clock.set(quitAt.toLocalTime());
        const QDate startsOn = clock.now().date();
        ASSERT_NE(startsOn, today);
        model->loadDay(startsOn); // the next start shows its own today
        settle();
        composer = makeComposer(seams());
        composer->restoreQuickInputDraftIfNeeded();
        settleComposer();
        EXPECT_EQ(model->selectedDate(), today);
        if (edit) {
            ASSERT_TRUE(composer->inputEditContext());
            EXPECT_EQ(composer->inputEditContext()->bannerText(),
                      QStringLiteral("正在编辑 2025-03-14 第 %1 条").arg(seqNumber, 3, 10, QLatin1Char('0')));
        } else {
            EXPECT_EQ(composer->pendingAttachmentDates().value(picture).date(), today);
        }

        composer->submitMemo();
        settleComposer();
        EXPECT_EQ(composer->aiError(), std::nullopt);
        EXPECT_FALSE(draftOnDisk());
        if (edit) {
            ASSERT_TRUE(onDisk(today, seqNumber));
            EXPECT_EQ(onDisk(today, seqNumber)->body, QStringLiteral("原来的，续写"));
        } else {
            const QList<Memo> sent = dayStore.listMemos(startsOn);
            ASSERT_EQ(sent.size(), 1);
            EXPECT_EQ(sent.first().attachments(), QStringList{picture});
            EXPECT_TRUE(root.exists(StorageTestKit::dayRelative(startsOn, picture)));
        }
    };
    for (const auto &direction : directions) {
        for (const bool edit : {true, false}) {
            SCOPED_TRACE(std::string(direction.name) + (edit ? ", an edit" : ", a pasted picture"));
            quitAndStartAgain(direction, edit);
        }
    }
}

TEST_F(ComposerDraftTest, AnUnfinishedRecordingIsImportedOnceAndReported)
{
    const QString recordings = model->draftStore().ensureRecordingsDir();
    const QString voice = recordings + QStringLiteral("/voice_1.m4a");
    root.write(QStringLiteral(".drafts/recordings/voice_1.m4a"), QByteArray("audio"));

    DraftStore::QuickInputDraft draft = draftWithText(QStringLiteral("录音"));
    draft.activeRecordingPath = voice;
    model->draftStore().saveQuickInputDraft(draft);

    composer->restoreQuickInputDraftIfNeeded();
    settleComposer(); // the recording is copied on a background thread
    ASSERT_EQ(composer->pendingAttachments().size(), 1);
    EXPECT_TRUE(composer->pendingAttachments().first().endsWith(QStringLiteral(".m4a")));
    EXPECT_EQ(composer->aiStatusMessage(), QStringLiteral("已恢复上次未完成录音"));
    EXPECT_FALSE(recorder->path);
    ASSERT_TRUE(draftOnDisk());
    EXPECT_FALSE(draftOnDisk()->activeRecordingPath);
    EXPECT_EQ(draftOnDisk()->pendingAttachments, composer->pendingAttachments());
    EXPECT_FALSE(QFile::exists(voice)) << "its copy held, the recording leaves the drafts";
}

// The start-up maintenance turns recordings no memo or draft names into memos of their own.
// The recording the composer takes back from its draft is named by the draft before its copy
// is in the day folder, and after: the maintenance leaves it, also when it runs between the
// copy and the composer's taking it, and also when an earlier process made the copy and
// ended before its draft named it.
class ComposerRecordingRecoveryTest : public ComposerDraftTest {
protected:
    QString recording;

    void SetUp() override
    {
        ComposerDraftTest::SetUp();
        usePrivateUserDefaults();
        UserDefaults::standard()->setValue(StartupMaintenance::didCleanColorSpansKey, true);
        root.write(QStringLiteral(".drafts/recordings/voice_1.m4a"), QByteArray("audio"));
        recording = model->draftStore().recordingsDir() + QStringLiteral("/voice_1.m4a");
        DraftStore::QuickInputDraft draft = draftWithText(QStringLiteral("录音"));
        draft.activeRecordingPath = recording;
        model->draftStore().saveQuickInputDraft(draft);
    }

    int restoredByMaintenance()
    {
        BackupManager backups(root.path(), 3);
        return StartupMaintenance(paths, dayStore, backups, false).run().restoredAudio;
    }

    QStringList recordingsInToday() const
    {
        return QDir(paths.dayDir(today)).entryList({QStringLiteral("*.m4a")}, QDir::Files);
    }

    // Lets the composer take the recording back and sends it: one memo holds it.
    void takeBackAndSend()
    {
        settleComposer();
        ASSERT_EQ(composer->pendingAttachments(), recordingsInToday());
        EXPECT_EQ(composer->aiStatusMessage(), QStringLiteral("已恢复上次未完成录音"));
        composer->submitMemo();
        settleComposer();
        const QList<Memo> memos = dayStore.listMemos(today);
        ASSERT_EQ(memos.size(), 1);
        EXPECT_EQ(memos.first().attachments(), recordingsInToday());
        EXPECT_EQ(memos.first().body, QStringLiteral("录音"));
        EXPECT_EQ(restoredByMaintenance(), 0);
    }
};

TEST_F(ComposerRecordingRecoveryTest, TheMaintenanceBetweenTheCopyAndTheDraftLeavesTheRecording)
{
    composer->restoreQuickInputDraftIfNeeded();
    // The draft goes in, which starts the copy; one job at a time, so the copy waits.
    for (int i = 0; i < 10 && composer->inputText().isEmpty(); ++i) {
        if (background->pending() > 0)
            background->runNext();
        QCoreApplication::processEvents();
    }
    ASSERT_EQ(composer->inputText(), QStringLiteral("录音"));
    ASSERT_TRUE(recordingsInToday().isEmpty());
    // The copy on a worker, as in the application: its answer waits for the main thread.
    std::thread([&] { background->runAll(); }).join();
    ASSERT_EQ(recordingsInToday().size(), 1);
    ASSERT_TRUE(composer->pendingAttachments().isEmpty());

    EXPECT_EQ(restoredByMaintenance(), 0);
    EXPECT_TRUE(dayStore.listMemos(today).isEmpty());
    takeBackAndSend();
}

TEST_F(ComposerRecordingRecoveryTest, ACopyAnEndedProcessLeftIsTakenAgainNotMadeTwice)
{
    model->attachmentManager().importFile(recording, today);
    ASSERT_EQ(recordingsInToday().size(), 1);

    EXPECT_EQ(restoredByMaintenance(), 0);
    EXPECT_TRUE(dayStore.listMemos(today).isEmpty());
    composer->restoreQuickInputDraftIfNeeded();
    takeBackAndSend();
    EXPECT_EQ(recordingsInToday().size(), 1);
}

TEST_F(ComposerDraftTest, ARecordingFileThatIsGoneIsDropped)
{
    const QString recordings = model->draftStore().ensureRecordingsDir();
    DraftStore::QuickInputDraft draft = draftWithText(QStringLiteral("录音"));
    draft.activeRecordingPath = recordings + QStringLiteral("/voice_gone.m4a");
    model->draftStore().saveQuickInputDraft(draft);

    composer->restoreQuickInputDraftIfNeeded();
    settleComposer();
    timers.advance(0ms);
    EXPECT_TRUE(composer->pendingAttachments().isEmpty());
    EXPECT_FALSE(recorder->path);
    EXPECT_FALSE(draftOnDisk()->activeRecordingPath);
}

} // namespace
