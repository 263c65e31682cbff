#include "ComposerFixture.h"
#include "SendWriter/ComposerSendSteps.h"

#include "Core/Storage/DayStore.h"
#include "Core/Storage/FileError.h"
#include "Core/Storage/MemoStore.h"
#include "Core/Storage/CrashWriter/StepRuns.h"
#include "Core/Storage/Drafts/DraftStore.h"
#include "Core/Storage/Drafts/DraftWriteQueue.h"
#include "Core/Storage/Drafts/QuickInputDraft.h"
#include "Core/Storage/StartupRecovery.h"
#include "Editor/DayFeed/ComposerModel.h"
#include "Editor/DayFeed/ReturnedSend.h"
#include "Editor/ViewModel/ManualExecutor.h"
#include "support/ManualScheduler.h"
#include "support/QueueHold.h"
#include "support/ScopedTimeZone.h"
#include "support/TempRoot.h"

#include <QDir>
#include <QFileInfo>
#include <QScopeGuard>
#include <QHash>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSet>
#include <chrono>
#include <gtest/gtest.h>
#include <memory>
#include <tuple>
#include <vector>

namespace {

// What a start of the application finds on a data root: the body of every memo, and what
// its composer brings back from the draft (sends whose memo is on disk left out): in the
// composer, and each send that waits beside it.
struct StartFinds {
    QStringList memoBodies;
    QString composerText;
    std::optional<ComposerEditContext> edit;
    QList<ComposerContent> held;

    QStringList heldTexts() const
    {
        QStringList texts;
        for (const ComposerContent &content : held)
            texts.append(content.text);
        return texts;
    }
    QString allTexts() const { return (memoBodies + QStringList{composerText} + heldTexts()).join(u'\n'); }
    // How often `word` stands in the memos, the composer and the held sends together.
    int count(const QString &word) const { return int(allTexts().count(word)); }
};

// The application started on a data root: its view model and a composer that brings back
// the draft, their work run by hand.
class StartedApp {
public:
    StartedApp(const QString &rootPath, const StorageClock &clock)
        : m_rootPath(rootPath), m_days(DiskPaths(rootPath), clock),
          m_model(m_days, nullptr, DayViewModel::Environment{m_background, m_saveQueue, clock}),
          m_composer(std::make_unique<ComposerModel>(m_model, ComposerSeams{}, m_timers.scheduler(), clock,
                                                     m_background.get()))
    {
        m_composer->restoreQuickInputDraftIfNeeded();
        settle();
    }

    ComposerModel &composer() { return *m_composer; }
    const DayStore &days() const { return m_days; }

    // Runs what is queued: the view model's jobs, the drafts' line and the composer's turns
    // (a long draft goes in a turn later), sends waiting behind one another included.
    void settle()
    {
        for (int i = 0; i < 3 || (m_composer && m_composer->isSubmitting() && i < 30); ++i) {
            DraftWriteQueue::shared().run(m_rootPath, [] {});
            m_background->runAll();
            m_saveQueue->runAll();
            QCoreApplication::processEvents();
            m_timers.advance(std::chrono::milliseconds(0));
        }
    }

    // What it found; then the composer goes, its draft saved, and the memos are listed.
    StartFinds close()
    {
        StartFinds found;
        found.composerText = m_composer->inputText();
        found.edit = m_composer->inputEditContext();
        for (const ReturnedSend &held : m_composer->heldSends())
            found.held.append(held.content());
        m_composer.reset();
        DraftWriteQueue::shared().run(m_rootPath, [] {});
        for (const QDate &day : m_days.listAllDates()) {
            for (const Memo &memo : m_days.listMemos(day))
                found.memoBodies.append(memo.body);
        }
        return found;
    }

private:
    QString m_rootPath;
    DayStore m_days;
    std::shared_ptr<ManualExecutor> m_background = std::make_shared<ManualExecutor>();
    std::shared_ptr<ManualExecutor> m_saveQueue = std::make_shared<ManualExecutor>();
    ManualScheduler m_timers;
    DayViewModel m_model;
    std::unique_ptr<ComposerModel> m_composer;
};

StartFinds startOn(const QString &rootPath, const StorageClock &clock)
{
    return StartedApp(rootPath, clock).close();
}

// The data root as a kill leaves it at this instant: what is on the disk, nothing queued.
std::unique_ptr<TempRoot> copyOf(const TempRoot &root)
{
    auto copy = std::make_unique<TempRoot>();
    for (const QString &file : root.files())
        copy->write(file, root.read(file));
    return copy;
}

long long steadyMilliseconds()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// Room for the draft's timer to wake late and a write to reach the disk on a busy machine
// running the sanitizer build (a word erased from the composer never reaches it at all).
constexpr long long slackMs = 1200;

struct WriterEvent {
    bool sent = false;
    int word = 0;
    long long at = 0;
};

QList<WriterEvent> writerEvents(const QByteArray &output)
{
    QList<WriterEvent> events;
    for (const QByteArray &line : output.split('\n')) {
        const QList<QByteArray> fields = line.split(' ');
        if (fields.size() != 3 || (fields.at(0) != "typed" && fields.at(0) != "sent"))
            continue; // "ready", or the last, unfinished line of a killed writer
        events.append({fields.at(0) == "sent", fields.at(1).toInt(), fields.at(2).toLongLong()});
    }
    return events;
}

// The words of one killed run that must have survived it: those of every send older than
// the draft's delay (its memo, or the draft while it waits, holds them by then), and every
// word typed before a quiet stretch of that delay (the debounced draft holds it by then).
QStringList wordsThatMustSurvive(const QList<WriterEvent> &events, int round, long long killedAt)
{
    const long long interval = ComposerModel::draftSaveDelay.count() + slackMs;
    int lastKept = 0;
    for (qsizetype i = 0; i < events.size(); ++i) {
        const long long next = i + 1 < events.size() ? events.at(i + 1).at : killedAt;
        const bool sendOnDisk = events.at(i).sent && events.at(i).at + interval <= killedAt;
        const bool draftOnDisk = next - events.at(i).at >= interval;
        if (sendOnDisk || draftOnDisk)
            lastKept = std::max(lastKept, events.at(i).word);
    }
    QStringList words;
    for (int word = 1; word <= lastKept; ++word)
        words.append(QStringLiteral("r%1w%2").arg(round).arg(word));
    return words;
}

// How often each whole word stands in the memo files and in what a start brings back. A word
// the writer was still typing ("r0w1" of "r0w12.") lacks its full stop: it is none of them.
QHash<QString, int> wordsOnDisk(const QString &root)
{
    static const QRegularExpression word(QStringLiteral("(r\\d+w\\d+)\\."));
    const StartFinds found = startOn(root, systemClock());
    QHash<QString, int> words;
    for (auto it = word.globalMatch(found.allTexts()); it.hasNext();)
        ++words[it.next().captured(1)];
    return words;
}

// A composer that sends and goes on typing, killed at a random moment, again and again on
// one data root, each run starting from the draft the last one left: no send and no typing
// older than the draft's delay is lost, and none is written twice. Every other run holds
// the root's write queue all along, as a backup's snapshot can for many seconds: its sends
// are killed while they wait.
TEST(ComposerSendDurability, AKillLosesNoSendAndNoTypingOlderThanTheDraftDelayAndWritesNoneTwice)
{
    const QString writer = QStringLiteral(ZAVELO_BINARY_DIR "/tests/ComposerSendWriter");
    ASSERT_TRUE(QFileInfo(writer).isExecutable()) << writer.toStdString();
    TempRoot root;
    QRandomGenerator random(20250314);
    QSet<QString> mustSurvive;
    int sends = 0;
    int sendsKilledWaiting = 0;
    // A fixed number of kills, so the test checks the same amount on a slow machine.
    constexpr int rounds = 6;
    for (int round = 0; round < rounds; ++round) {
        const bool held = round % 2 == 1;
        QStringList arguments{root.path(), QString::number(round)};
        if (held)
            arguments.append(QStringLiteral("held"));
        QProcess process;
        process.start(writer, arguments);
        ASSERT_TRUE(process.waitForStarted());
        QByteArray output;
        while (!output.contains("ready\n")) {
            ASSERT_TRUE(process.waitForReadyRead(20000)) << process.readAllStandardError().toStdString();
            output += process.readAllStandardOutput();
        }
        const long long killAt = steadyMilliseconds() + 2000 + random.bounded(3000);
        while (steadyMilliseconds() < killAt) {
            process.waitForReadyRead(int(killAt - steadyMilliseconds()));
            output += process.readAllStandardOutput();
        }
        const long long killedAt = steadyMilliseconds();
        process.kill(); // SIGKILL: no handler, no flush, no clean-up
        process.waitForFinished();
        output += process.readAllStandardOutput();
        ASSERT_EQ(process.exitStatus(), QProcess::CrashExit);

        const QList<WriterEvent> events = writerEvents(output);
        sends += int(std::count_if(events.cbegin(), events.cend(), [](const WriterEvent &e) { return e.sent; }));
        if (held) {
            sendsKilledWaiting += int(std::count_if(events.cbegin(), events.cend(), [&](const WriterEvent &e) {
                return e.sent && e.at + ComposerModel::draftSaveDelay.count() + slackMs <= killedAt;
            }));
        }
        for (const QString &word : wordsThatMustSurvive(events, round, killedAt))
            mustSurvive.insert(word);
        const QHash<QString, int> found = wordsOnDisk(root.path());
        for (const QString &word : std::as_const(mustSurvive))
            ASSERT_TRUE(found.contains(word)) << "round " << round << ": " << word.toStdString() << " was lost";
        for (auto it = found.cbegin(); it != found.cend(); ++it)
            ASSERT_EQ(it.value(), 1) << "round " << round << ": " << it.key().toStdString() << " was sent twice";
    }
    EXPECT_GE(mustSurvive.size(), 10);
    EXPECT_GE(sends, 5);
    EXPECT_GE(sendsKilledWaiting, 1) << "no kill found a send waiting for the held queue";
}

// ---- A send stopped after each of its file steps

// A new memo and an edit, each sent while the draft on the disk holds only its first half,
// stopped after every file step of the draft naming it, of its memo and of the draft saved
// once the memo is written, one step after the other: the start that follows (the sweep of
// temporary files and the composer's restore, in either order) finds the text sent exactly
// once, in its memo or brought back to be sent again, and its first half nowhere beside it.
TEST(ComposerSendSteps, ASendStoppedAfterAnyFileStepIsOnceInTheJournalOrTheComposer)
{
    const QString writer = QStringLiteral(ZAVELO_BINARY_DIR "/tests/ComposerSendWriter");
    ASSERT_TRUE(QFileInfo(writer).isExecutable()) << writer.toStdString();
    TempRoot temp;
    const QString fixture = temp.filePath(QStringLiteral("fixture"));
    ASSERT_TRUE(QDir().mkpath(fixture));
    DayStore(DiskPaths(fixture)).createMemo(ComposerSendSteps::memoDay, {.body = ComposerSendSteps::memoBody});

    const struct {
        const char *kind;
        QString sent;
    } cases[] = {
        {"new", ComposerSendSteps::firstHalf + ComposerSendSteps::secondHalf},
        {"edit", ComposerSendSteps::memoBody + ComposerSendSteps::firstHalf + ComposerSendSteps::secondHalf},
    };
    // The writers side by side: each runs its steps one after the other.
    std::vector<std::unique_ptr<QProcess>> writers;
    for (const auto &c : cases) {
        writers.push_back(std::make_unique<QProcess>());
        writers.back()->start(writer, {QStringLiteral("steps"), fixture, temp.filePath(QLatin1String(c.kind)),
                                       QLatin1String(c.kind)});
    }
    for (std::size_t i = 0; i < writers.size(); ++i) {
        const auto &c = cases[i];
        QProcess &process = *writers[i];
        ASSERT_TRUE(process.waitForFinished(300000)) << c.kind;
        const QByteArray output = process.readAllStandardOutput();
        ASSERT_EQ(process.exitCode(), 0) << c.kind << ": " << output.toStdString()
                                         << process.readAllStandardError().toStdString();
        const QList<QByteArray> lines = output.trimmed().split('\n');
        ASSERT_TRUE(lines.last().endsWith(" done")) << c.kind;
        EXPECT_GE(lines.size(), 5) << c.kind << ": the draft, the memo and the draft again take a few steps";
        for (const QByteArray &line : lines) {
            const QByteArray steps = line.split(' ').first();
            const std::string label = std::string(c.kind) + " stopped after step " + steps.toStdString();
            const QString root = temp.filePath(QLatin1String(c.kind)) + QLatin1Char('/') + QString::fromLatin1(steps)
                + QStringLiteral("/data");
            // The application sweeps on a thread of its own while the composer restores: either
            // may come first.
            const QString composerFirst = root + QStringLiteral("-composer-first");
            StepRuns::copyTree(root, composerFirst);
            StartupRecovery::removeLeftoverTemporaries(DiskPaths(root));
            for (const QString &started : {root, composerFirst}) {
                const StartFinds found = startOn(started, systemClock());
                const std::string where = label + (started == root ? ", swept first: " : ", restored first: ");
                EXPECT_EQ(found.count(c.sent), 1) << where << found.allTexts().toStdString();
                EXPECT_EQ(found.count(ComposerSendSteps::firstHalf), 1) << where << found.allTexts().toStdString();
                if (line.endsWith(" done")) {
                    EXPECT_TRUE(found.composerText.isEmpty() && found.held.isEmpty()) << where;
                }
            }
        }
    }
}

// ---- Cut at each step of one send

enum class SendKind { newMemo, edit };
enum class Ending { kill, quit };
enum class Cut {
    // The draft naming the send is on the disk; its memo waits for the root's write queue.
    beforeTheMemoWrite,
    // The memo is written; the composer has not heard so yet, nor saved the draft without it.
    betweenTheWriteAndTheDraft,
    // Both are done.
    afterBoth,
};
using CutRow = std::tuple<SendKind, Ending, Cut>;

std::string cutRowName(const ::testing::TestParamInfo<CutRow> &info)
{
    static const char *const kinds[] = {"NewMemo", "Edit"};
    static const char *const endings[] = {"Kill", "Quit"};
    static const char *const cuts[] = {"BeforeTheMemoWrite", "BetweenTheWriteAndTheDraft", "AfterBoth"};
    const auto [kind, ending, cut] = info.param;
    return std::string(kinds[int(kind)]) + endings[int(ending)] + cuts[int(cut)];
}

class ComposerSendCutTest : public ComposerTest, public ::testing::WithParamInterface<CutRow> {};

// A send cut by a kill, or by a quit (the draft written on the way out, then the memo write
// still waiting lands as the process goes), at each step: the next start finds its text
// exactly once, in its memo or waiting on its own with its own target, and what was typed
// after it once too, in the composer.
TEST_P(ComposerSendCutTest, TheNextStartFindsTheSendOnceAndTheTypingAfterIt)
{
    const auto [kind, ending, cut] = GetParam();
    const QString sent = QStringLiteral("寄出的字");
    const QString typedAfter = QStringLiteral("后来打的字");
    composer->installLifecycleSaves();
    if (kind == SendKind::edit) {
        ASSERT_TRUE(editInComposer(put(today, 1, QStringLiteral("原文")), today));
    }
    composer->setInputText(sent);
    composer->submitMemo();
    type(typedAfter);
    timers.advance(ComposerModel::draftSaveDelay);
    flushDrafts();
    QCoreApplication::processEvents(); // the draft naming it is on the disk: the memo's write waits for its turn
    ASSERT_TRUE(dayStore.listMemos(today).size() == (kind == SendKind::edit ? 1 : 0));
    if (cut != Cut::beforeTheMemoWrite) {
        background->runAll();
        saveQueue->runAll();
        ASSERT_EQ(dayStore.listMemos(today).size(), 1);
        ASSERT_TRUE(dayStore.listMemos(today).first().body == sent);
    }
    if (cut == Cut::afterBoth)
        settleComposer();

    std::unique_ptr<TempRoot> killed;
    if (ending == Ending::kill) {
        killed = copyOf(root);
    } else {
        QMetaObject::invokeMethod(QCoreApplication::instance(), "aboutToQuit", Qt::DirectConnection);
        background->runAll();
        saveQueue->runAll();
        composer.reset();
        flushDrafts();
    }
    const StartFinds next = startOn(killed ? killed->path() : root.path(), clock.clock());
    EXPECT_EQ(next.count(sent), 1) << next.allTexts().toStdString();
    EXPECT_EQ(next.count(typedAfter), 1);
    const bool landed = ending == Ending::quit || cut != Cut::beforeTheMemoWrite;
    EXPECT_EQ(next.composerText, typedAfter);
    EXPECT_FALSE(next.edit);
    ASSERT_EQ(next.held.size(), landed ? 0 : 1);
    if (!landed) {
        EXPECT_EQ(next.held.first().text, sent);
        ASSERT_EQ(next.held.first().editContext.has_value(), kind == SendKind::edit);
        if (kind == SendKind::edit) {
            EXPECT_TRUE(next.held.first().editContext->isMemo(today, 1));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Cuts, ComposerSendCutTest,
                         ::testing::Combine(::testing::Values(SendKind::newMemo, SendKind::edit),
                                            ::testing::Values(Ending::kill, Ending::quit),
                                            ::testing::Values(Cut::beforeTheMemoWrite,
                                                              Cut::betweenTheWriteAndTheDraft, Cut::afterBoth)),
                         cutRowName);

class ComposerSendTest : public ComposerTest {
protected:
    // The card's edit while sends wait for the root: only the memo's file is read.
    void editWhileSendsWait(const Memo &memo, const QDate &day)
    {
        ASSERT_TRUE(composer->beginInputMemoEditing(memo, day));
        background->runAt(background->pending() - 1);
        for (int i = 0; i < 5 && !composer->inputEditContext(); ++i)
            QCoreApplication::processEvents();
        ASSERT_TRUE(composer->inputEditContext() && composer->inputEditContext()->isMemo(day, memo.seqNumber));
    }
};

// The drafts' line is slow: the memo waits until the draft naming the send is on the disk,
// so a kill meanwhile finds the text in the older draft alone, never there and in a memo.
TEST_F(ComposerSendTest, AMemoIsWrittenOnlyOnceTheDraftNamingItIsOnTheDisk)
{
    const QString sent = QStringLiteral("寄出的字");
    type(sent);
    timers.advance(ComposerModel::draftSaveDelay);
    flushDrafts();
    auto drafts = std::make_unique<QueueHold>(
        [](std::function<void()> job) { DraftWriteQueue::shared().submit(std::move(job)); });
    composer->submitMemo();
    settle();
    EXPECT_TRUE(dayStore.listMemos(today).isEmpty());
    const std::unique_ptr<TempRoot> killed = copyOf(root);
    EXPECT_TRUE(drafts->release());
    EXPECT_EQ(startOn(killed->path(), clock.clock()).count(sent), 1);

    settleComposer();
    ASSERT_EQ(dayStore.listMemos(today).size(), 1);
    EXPECT_EQ(startOn(root.path(), clock.clock()).count(sent), 1);
}

// A send made while the draft on disk is still being read goes out of the composer at once;
// its memo waits until the draft is in and saved again naming it. The draft's text comes back
// into the composer, the send lands in its memo, each once.
TEST_F(ComposerSendTest, ASendWhileTheDraftIsReadWaitsForTheDraftThatNamesIt)
{
    DraftStore::QuickInputDraft earlier;
    earlier.text = QStringLiteral("昨天的草稿");
    earlier.selectedDate = today.startOfDay();
    earlier.updatedAt = today.startOfDay();
    model->draftStore().saveQuickInputDraft(earlier);
    composer->restoreQuickInputDraftIfNeeded();
    type(QStringLiteral("刚写的"));
    composer->submitMemo();
    EXPECT_TRUE(composer->inputText().isEmpty());
    for (int i = 0; i < 10 && composer->inputText().isEmpty(); ++i) {
        if (background->pending() > 0)
            background->runNext();
        QCoreApplication::processEvents();
    }
    ASSERT_EQ(composer->inputText(), earlier.text);
    flushDrafts();
    QCoreApplication::processEvents();
    settle();
    EXPECT_TRUE(dayStore.listMemos(today).isEmpty()) << "written before a draft named it";

    timers.advance(0ms); // the restored draft is saved, the send with it
    settleComposer();
    ASSERT_EQ(dayStore.listMemos(today).size(), 1);
    EXPECT_EQ(dayStore.listMemos(today).first().body, QStringLiteral("刚写的"));
    EXPECT_EQ(composer->inputText(), earlier.text);
    const StartFinds next = startOn(root.path(), clock.clock());
    EXPECT_EQ(next.count(earlier.text), 1);
    EXPECT_EQ(next.count(QStringLiteral("刚写的")), 1);
}

// Sends waiting one behind another come back oldest first, each on its own beside what was
// typed since: after a kill, all that were not written; when the oldest fails, it alone, while
// those behind it are written (none depends on it). The failed one takes the composer as soon
// as a send empties it.
TEST_F(ComposerSendTest, WaitingSendsComeBackOldestFirst)
{
    // An attachment whose file is gone makes the first write fail.
    composer->adoptAttachment({QStringLiteral("gone.png"), QStringLiteral("原图.png")});
    type(QStringLiteral("第一条"));
    composer->submitMemo();
    type(QStringLiteral("第二条"));
    composer->submitMemo();
    type(QStringLiteral("第三条"));
    timers.advance(ComposerModel::draftSaveDelay);
    flushDrafts();

    const std::unique_ptr<TempRoot> killed = copyOf(root);
    const StartFinds afterKill = startOn(killed->path(), clock.clock());
    EXPECT_EQ(afterKill.composerText, QStringLiteral("第三条"));
    EXPECT_EQ(afterKill.heldTexts(), (QStringList{QStringLiteral("第一条"), QStringLiteral("第二条")}));
    ASSERT_EQ(afterKill.held.size(), 2);
    EXPECT_EQ(afterKill.held.first().pendingAttachments, QStringList{QStringLiteral("gone.png")});
    EXPECT_TRUE(afterKill.held.last().pendingAttachments.isEmpty());

    settleComposer();
    EXPECT_FALSE(composer->isSubmitting());
    const QList<Memo> written = dayStore.listMemos(today);
    ASSERT_EQ(written.size(), 1);
    EXPECT_EQ(written.first().body, QStringLiteral("第二条"));
    EXPECT_EQ(composer->inputText(), QStringLiteral("第三条")) << "the typing stays as it is";
    ASSERT_EQ(composer->heldSends().size(), 1);
    const ReturnedSend failed = composer->heldSends().first();
    EXPECT_EQ(failed.content().text, QStringLiteral("第一条"));
    EXPECT_EQ(failed.content().pendingAttachments, QStringList{QStringLiteral("gone.png")});
    ASSERT_TRUE(failed.failure);
    EXPECT_TRUE(failed.failure->startsWith(QStringLiteral("保存失败，草稿已保留：")));
    const auto draft = draftOnDisk();
    ASSERT_TRUE(draft && draft->sendsOnTheirWay);
    ASSERT_EQ(draft->sendsOnTheirWay->sends.size(), 1);
    EXPECT_EQ(draft->sendsOnTheirWay->sends.first().taken.text, QStringLiteral("第一条"));
    EXPECT_EQ(draft->sendsOnTheirWay->composer.text, QStringLiteral("第三条"));
    EXPECT_EQ(draft->text, QStringLiteral("第一条\n\n第三条")) << "merged, as older readers take it";

    composer->submitMemo();
    EXPECT_EQ(composer->inputText(), QStringLiteral("第一条"));
    EXPECT_EQ(composer->pendingAttachments(), QStringList{QStringLiteral("gone.png")});
    EXPECT_EQ(composer->aiError(), failed.failure);
    EXPECT_TRUE(composer->heldSends().isEmpty());
    settleComposer();
    ASSERT_EQ(dayStore.listMemos(today).size(), 2);
    EXPECT_EQ(dayStore.listMemos(today).first().body, QStringLiteral("第三条"));
}

// What came back survives a kill as it was: the edit in the composer, still asking before it
// is dropped, and the new memo that waits beside it, each with its own target.
TEST_F(ComposerSendTest, SendsThatCameBackSurviveAKillEachAsItsOwn)
{
    const QDate yesterday = today.addDays(-1);
    editAndNewMemoComeBack(put(yesterday, 1, QStringLiteral("old body")), yesterday, QStringLiteral("old body edited"),
                           QStringLiteral("QN new"));

    const std::unique_ptr<TempRoot> killed = copyOf(root);
    StartedApp next(killed->path(), clock.clock());
    ComposerModel &started = next.composer();
    EXPECT_EQ(started.inputText(), QStringLiteral("old body edited"));
    ASSERT_TRUE(started.inputEditContext());
    EXPECT_TRUE(started.inputEditContext()->isMemo(yesterday, 1));
    EXPECT_TRUE(started.holdsReturnedSend());
    EXPECT_EQ(started.aiError(), ReturnedSend::unlandedFailure());
    ASSERT_EQ(started.heldSends().size(), 1);
    const ComposerContent held = started.heldSends().first().content();
    EXPECT_EQ(held.text, QStringLiteral("QN new"));
    EXPECT_EQ(held.pendingAttachments, QStringList{QStringLiteral("gone.png")});
    EXPECT_FALSE(held.editContext);
    EXPECT_EQ(next.close().count(QStringLiteral("QN new")), 1);
}

// The line a send that came back shows goes once that send lands, and not before it: while
// another that came back holds the composer, the line is that one's.
TEST_F(ComposerSendTest, TheLineOfASendThatCameBackGoesWhenItLands)
{
    type(QStringLiteral("第一条"));
    composer->submitMemo();
    type(QStringLiteral("第二条"));
    composer->submitMemo();
    flushDrafts();

    const std::unique_ptr<TempRoot> killed = copyOf(root); // both named, neither written
    StartedApp next(killed->path(), clock.clock());
    ComposerModel &started = next.composer();
    ASSERT_EQ(started.inputText(), QStringLiteral("第一条"));
    ASSERT_EQ(started.heldSends().size(), 1);
    EXPECT_EQ(started.aiError(), ReturnedSend::unlandedFailure());

    started.submitMemo();
    next.settle();
    ASSERT_EQ(next.days().listMemos(today).size(), 1);
    EXPECT_EQ(started.inputText(), QStringLiteral("第二条"));
    EXPECT_EQ(started.aiError(), ReturnedSend::unlandedFailure()) << "the second one's";

    started.submitMemo();
    EXPECT_EQ(started.aiError(), ReturnedSend::unlandedFailure()) << "not yet landed";
    next.settle();
    ASSERT_EQ(next.days().listMemos(today).size(), 2);
    EXPECT_TRUE(started.inputText().isEmpty());
    EXPECT_EQ(started.aiError(), std::nullopt);
}

// A write that fails after its file is written (here the folder's sync) leaves its outcome
// unknown: the disk tells. A memo that landed counts as sent, and nothing comes back to be
// sent a second time; one that did not land comes back.
TEST_F(ComposerSendTest, AWriteFailingAfterItsFileLandedCountsAsSent)
{
    const QDate yesterday = today.addDays(-1);
    const Memo memo = put(yesterday, 1, QStringLiteral("原文"));
    const auto endHook = qScopeGuard([] { MemoStore::setAfterWrite({}); });
    for (const bool edit : {false, true}) {
        SCOPED_TRACE(edit ? "an edit" : "a new memo");
        const QString text = edit ? QStringLiteral("原文 改过") : QStringLiteral("新的一条");
        const QDate day = edit ? yesterday : today;
        if (edit) {
            ASSERT_TRUE(editInComposer(memo, yesterday));
        }
        composer->setInputText(text);
        int failures = 0;
        MemoStore::setAfterWrite([&](const QString &) {
            ++failures;
            throw FileError(FileError::Kind::writeFailed, QStringLiteral("磁盘同步失败"), EIO);
        });
        composer->submitMemo();
        settleComposer();
        MemoStore::setAfterWrite({});
        EXPECT_EQ(failures, 1);
        EXPECT_EQ(onDisk(day, 1)->body, text);
        EXPECT_FALSE(onDisk(day, 2));
        EXPECT_TRUE(composer->inputText().isEmpty());
        EXPECT_TRUE(composer->heldSends().isEmpty());
        EXPECT_FALSE(composer->aiError());
        EXPECT_EQ(model->saveState().kind, DayViewModel::SaveState::Kind::saved);
    }
}

// A start in another zone than the one the app was killed in looks for each send in the day
// it was written into: the new memo that landed stays out of the composer, and the edit that
// did not comes back for its own memo, and stays its edit through a start in yet another zone.
TEST_F(ComposerSendTest, AStartInAnotherZoneLooksForEachSendInItsOwnDay)
{
    const QDate yesterday = today.addDays(-1);
    std::optional<ScopedTimeZone> zone(std::in_place, "Asia/Shanghai");
    const Memo memo = put(yesterday, 1, QStringLiteral("原文"));
    type(QStringLiteral("寄出的"));
    composer->submitMemo();
    editWhileSendsWait(memo, yesterday);
    type(QStringLiteral(" 改过"));
    composer->submitMemo();
    flushDrafts();
    QCoreApplication::processEvents();
    background->runAll(); // the new memo lands; the edit still waits
    ASSERT_EQ(dayStore.listMemos(today).size(), 1);
    const std::unique_ptr<TempRoot> killed = copyOf(root);

    zone.emplace("America/New_York");
    const StartFinds next = startOn(killed->path(), clock.clock());
    EXPECT_EQ(next.count(QStringLiteral("寄出的")), 1);
    EXPECT_EQ(next.count(QStringLiteral("原文 改过")), 1);
    EXPECT_EQ(next.composerText, QStringLiteral("原文 改过"));
    ASSERT_TRUE(next.edit);
    EXPECT_TRUE(next.edit->isMemo(yesterday, 1));
    EXPECT_TRUE(next.held.isEmpty());

    // Saved with the edit in the composer east of UTC, started again west of it.
    zone.emplace("Asia/Shanghai");
    startOn(killed->path(), clock.clock());
    zone.emplace("America/New_York");
    const StartFinds west = startOn(killed->path(), clock.clock());
    EXPECT_EQ(west.composerText, QStringLiteral("原文 改过"));
    ASSERT_TRUE(west.edit);
    EXPECT_TRUE(west.edit->isMemo(yesterday, 1));
}

// ---- A send keeps its target

enum class Setback {
    // The app is killed while both sends wait for the root's write queue.
    kill,
    // The memo edited changed elsewhere: its edit's save fails.
    conflict,
    // The new memo's write fails while another memo's edit is open in the composer.
    newMemoFailsDuringAnotherEdit,
};
enum class SendOrder { editThenNew, newThenEdit };
using TargetRow = std::tuple<Setback, SendOrder>;

std::string targetRowName(const ::testing::TestParamInfo<TargetRow> &info)
{
    static const char *const setbacks[] = {"Kill", "Conflict", "NewMemoFailsDuringAnotherEdit"};
    static const char *const orders[] = {"EditThenNew", "NewThenEdit"};
    const auto [setback, order] = info.param;
    return std::string(setbacks[int(setback)]) + orders[int(order)];
}

class ComposerSendTargetTest : public ComposerSendTest, public ::testing::WithParamInterface<TargetRow> {
protected:
    using Target = std::optional<std::pair<QDate, int>>; // the memo edited; none: a new memo

    const QDate yesterday = today.addDays(-1);

    // `text` stands exactly once: in a memo of its target (a new memo: one of today), or in
    // the composer or a held send that writes to that target.
    static void expectOnceAtItsTarget(const DayStore &days, const ComposerModel &composer, const QString &text,
                                      const Target &target)
    {
        SCOPED_TRACE(text.toStdString());
        int places = 0;
        for (const QDate &day : days.listAllDates()) {
            for (const Memo &memo : days.listMemos(day)) {
                if (!memo.body.contains(text))
                    continue;
                ++places;
                if (target)
                    EXPECT_EQ(std::pair(day, memo.seqNumber), *target) << "written into another memo";
                else
                    EXPECT_EQ(day, today) << "written into another day's memo";
            }
        }
        const auto inContent = [&](const QString &content, const std::optional<ComposerEditContext> &edit,
                                   const char *where) {
            if (!content.contains(text))
                return;
            ++places;
            EXPECT_EQ(edit ? Target(std::pair(edit->date, edit->memo.seqNumber)) : std::nullopt, target) << where;
        };
        inContent(composer.inputText(), composer.inputEditContext(), "the composer");
        for (const ReturnedSend &held : composer.heldSends())
            inContent(held.content().text, held.content().editContext, "a held send");
        EXPECT_EQ(places, 1);
    }
};

// An edit of yesterday's memo and a new memo sent one after the other, then a setback: each
// text ends in exactly one memo of its own target, or waits in the composer or beside it as a
// send of its own; sent again, never into the other's memo. A send that came back into the
// composer as an edit is dropped only once the user says so.
TEST_P(ComposerSendTargetTest, EachTextEndsInOneMemoOfItsTargetOrComesBackAsItsOwnSend)
{
    const Setback setback = std::get<0>(GetParam());
    const SendOrder order = std::get<1>(GetParam());
    const QString edited = QStringLiteral("old body edited");
    const QString created = QStringLiteral("QN new");
    const QString typedIntoB = QStringLiteral("other memo，补一句");
    const Memo a = put(yesterday, 1, QStringLiteral("old body"));
    const Memo b = put(yesterday, 2, QStringLiteral("other memo"));
    const Target editOfA = std::pair(yesterday, 1);
    const Target editOfB = std::pair(yesterday, 2);

    const auto sendEdit = [&](bool sendsWait) {
        if (sendsWait)
            editWhileSendsWait(a, yesterday);
        else
            ASSERT_TRUE(editInComposer(a, yesterday));
        type(QStringLiteral(" edited"));
        composer->submitMemo();
    };
    const auto sendNew = [&] {
        // A pending file that is gone makes the new memo's write fail.
        if (setback == Setback::newMemoFailsDuringAnotherEdit)
            composer->adoptAttachment({QStringLiteral("gone.png"), QStringLiteral("gone.png")});
        type(created);
        composer->submitMemo();
    };
    if (order == SendOrder::editThenNew) {
        sendEdit(false);
        sendNew();
    } else {
        sendNew();
        sendEdit(true);
    }
    flushDrafts();
    ASSERT_EQ(*onDisk(yesterday, 1), a) << "written before the setback";

    std::unique_ptr<TempRoot> killed;
    std::unique_ptr<StartedApp> restarted;
    switch (setback) {
    case Setback::kill:
        killed = copyOf(root);
        restarted = std::make_unique<StartedApp>(killed->path(), clock.clock());
        break;
    case Setback::conflict: {
        Memo outside = a;
        outside.body = QStringLiteral("changed elsewhere");
        put(yesterday, outside);
        settleComposer();
        break;
    }
    case Setback::newMemoFailsDuringAnotherEdit:
        editWhileSendsWait(b, yesterday);
        type(QStringLiteral("，补一句"));
        settleComposer();
        break;
    }
    ComposerModel &now = restarted ? restarted->composer() : *composer;
    const DayStore &days = restarted ? restarted->days() : dayStore;
    const auto expectEachAtItsTarget = [&] {
        expectOnceAtItsTarget(days, now, edited, editOfA);
        expectOnceAtItsTarget(days, now, created, std::nullopt);
        if (setback == Setback::newMemoFailsDuringAnotherEdit)
            expectOnceAtItsTarget(days, now, typedIntoB, editOfB);
        // The edit the user sent is back in the composer: its cancel asks first.
        if (now.inputText().contains(edited)) {
            EXPECT_TRUE(now.holdsReturnedSend());
        }
    };

    expectEachAtItsTarget();
    switch (setback) {
    case Setback::kill:
        // The oldest send in the composer, the other beside it.
        EXPECT_EQ(now.inputText(), order == SendOrder::editThenNew ? edited : created);
        ASSERT_EQ(now.heldSends().size(), 1);
        break;
    case Setback::conflict:
        EXPECT_EQ(now.inputText(), edited);
        EXPECT_EQ(now.aiError(),
                  QStringLiteral("笔记已在其他位置修改，已保留磁盘内容和当前草稿。请重新打开并核对两份内容。"));
        EXPECT_TRUE(now.heldSends().isEmpty());
        break;
    case Setback::newMemoFailsDuringAnotherEdit:
        EXPECT_EQ(now.inputText(), typedIntoB);
        EXPECT_FALSE(now.holdsReturnedSend());
        ASSERT_EQ(now.heldSends().size(), 1);
        EXPECT_EQ(now.heldSends().first().content().text, created);
        break;
    }

    // Whatever is in the composer is sent again, and again.
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        if (now.canSubmit())
            now.submitMemo();
        if (restarted)
            restarted->settle();
        else
            settleComposer();
        expectEachAtItsTarget();
    }
    if (setback == Setback::kill) {
        EXPECT_EQ(days.memoStore().read(yesterday, 1)->body, edited);
        EXPECT_TRUE(now.inputText().isEmpty());
        EXPECT_TRUE(now.heldSends().isEmpty());
    }
}

INSTANTIATE_TEST_SUITE_P(Setbacks, ComposerSendTargetTest,
                         ::testing::Combine(::testing::Values(Setback::kill, Setback::conflict,
                                                              Setback::newMemoFailsDuringAnotherEdit),
                                            ::testing::Values(SendOrder::editThenNew, SendOrder::newThenEdit)),
                         targetRowName);

} // namespace
