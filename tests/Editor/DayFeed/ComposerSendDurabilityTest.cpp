#include "ComposerFixture.h"

#include "Core/Storage/DayStore.h"
#include "Core/Storage/Drafts/DraftStore.h"
#include "Core/Storage/Drafts/DraftWriteQueue.h"
#include "Core/Storage/Drafts/QuickInputDraft.h"
#include "Editor/DayFeed/ComposerModel.h"
#include "Editor/ViewModel/ManualExecutor.h"
#include "support/ManualScheduler.h"
#include "support/QueueHold.h"
#include "support/TempRoot.h"

#include <QFileInfo>
#include <QHash>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSet>
#include <chrono>
#include <gtest/gtest.h>
#include <memory>
#include <tuple>

namespace {

// What a start of the application finds on a data root: the body of every memo, and what
// its composer puts back from the draft (sends whose memo is on disk left out).
struct StartFinds {
    QStringList memoBodies;
    QString composerText;
    bool editsAMemo = false;

    // How often `word` stands in the memos and the composer together.
    int count(const QString &word) const
    {
        return int((memoBodies.join(u'\n') + u'\n' + composerText).count(word));
    }
};

StartFinds startOn(const QString &rootPath, const StorageClock &clock)
{
    const DayStore days{DiskPaths(rootPath), clock};
    auto background = std::make_shared<ManualExecutor>();
    auto saveQueue = std::make_shared<ManualExecutor>();
    DayViewModel model(days, nullptr, DayViewModel::Environment{background, saveQueue, clock});
    ManualScheduler timers;
    StartFinds found;
    {
        ComposerModel composer(model, ComposerSeams{}, timers.scheduler(), clock, background.get());
        composer.restoreQuickInputDraftIfNeeded();
        for (int i = 0; i < 3; ++i) {
            background->runAll();
            saveQueue->runAll();
            QCoreApplication::processEvents();
            timers.advance(std::chrono::milliseconds(0)); // a long draft goes in a turn later
        }
        found.composerText = composer.inputText();
        found.editsAMemo = composer.inputEditContext().has_value();
    }
    DraftWriteQueue::shared().run(rootPath, [] {});
    for (const QDate &day : days.listAllDates()) {
        for (const Memo &memo : days.listMemos(day))
            found.memoBodies.append(memo.body);
    }
    return found;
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

// How often each whole word stands in the memo files and in what a start puts back. A word
// the writer was still typing ("r0w1" of "r0w12.") lacks its full stop: it is none of them.
QHash<QString, int> wordsOnDisk(const QString &root)
{
    static const QRegularExpression word(QStringLiteral("(r\\d+w\\d+)\\."));
    const StartFinds found = startOn(root, systemClock());
    QHash<QString, int> words;
    for (auto it = word.globalMatch(found.memoBodies.join(u' ') + u' ' + found.composerText); it.hasNext();)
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
// exactly once, in its memo or back in the composer, and what was typed after it once too.
TEST_P(ComposerSendCutTest, TheNextStartFindsTheSendOnceAndTheTypingAfterIt)
{
    const auto [kind, ending, cut] = GetParam();
    const QString sent = QStringLiteral("寄出的字");
    const QString typedAfter = QStringLiteral("后来打的字");
    composer->installLifecycleSaves();
    if (kind == SendKind::edit)
        ASSERT_TRUE(editInComposer(put(today, 1, QStringLiteral("原文")), today));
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
    EXPECT_EQ(next.count(sent), 1) << next.memoBodies.join(u'|').toStdString() << " / "
                                   << next.composerText.toStdString();
    EXPECT_EQ(next.count(typedAfter), 1);
    const bool landed = ending == Ending::quit || cut != Cut::beforeTheMemoWrite;
    EXPECT_EQ(next.composerText, landed ? typedAfter : sent + QStringLiteral("\n\n") + typedAfter);
    EXPECT_EQ(next.editsAMemo, kind == SendKind::edit && !landed);
}

INSTANTIATE_TEST_SUITE_P(Cuts, ComposerSendCutTest,
                         ::testing::Combine(::testing::Values(SendKind::newMemo, SendKind::edit),
                                            ::testing::Values(Ending::kill, Ending::quit),
                                            ::testing::Values(Cut::beforeTheMemoWrite,
                                                              Cut::betweenTheWriteAndTheDraft, Cut::afterBoth)),
                         cutRowName);

using ComposerSendTest = ComposerTest;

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

// Sends waiting one behind another come back oldest first, before what was typed since:
// after a kill, and into the composer when the oldest fails (those behind it come back
// with it rather than land before it).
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
    const QString inOrder = QStringLiteral("第一条\n\n第二条\n\n第三条");

    const std::unique_ptr<TempRoot> killed = copyOf(root);
    EXPECT_EQ(startOn(killed->path(), clock.clock()).composerText, inOrder) << "after a kill";

    settleComposer();
    ASSERT_TRUE(composer->aiError());
    EXPECT_TRUE(composer->aiError()->startsWith(QStringLiteral("保存失败，草稿已保留：")));
    EXPECT_FALSE(composer->isSubmitting());
    EXPECT_EQ(composer->inputText(), inOrder) << "after the oldest failed";
    EXPECT_EQ(composer->pendingAttachments(), QStringList{QStringLiteral("gone.png")});
    EXPECT_TRUE(dayStore.listMemos(today).isEmpty());
    ASSERT_TRUE(draftOnDisk());
    EXPECT_EQ(draftOnDisk()->text, inOrder);
}

} // namespace
