#include "Core/Storage/DayStore.h"
#include "Core/Storage/Drafts/DraftStore.h"
#include "Core/Storage/Drafts/QuickInputDraft.h"
#include "Editor/DayFeed/ComposerModel.h"
#include "support/TempRoot.h"

#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSet>
#include <chrono>
#include <gtest/gtest.h>

namespace {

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

// Every word in the memo files and the draft.
QSet<QString> wordsOnDisk(const QString &root)
{
    static const QRegularExpression word(QStringLiteral("r\\d+w\\d+"));
    QString text;
    const DayStore store{DiskPaths(root)};
    for (const QDate &day : store.listAllDates()) {
        for (const Memo &memo : store.listMemos(day))
            text += memo.body + u' ';
    }
    if (const auto draft = DraftStore(DiskPaths(root)).loadQuickInputDraft())
        text += draft->text;
    QSet<QString> words;
    for (auto it = word.globalMatch(text); it.hasNext();)
        words.insert(it.next().captured());
    return words;
}

// A composer that sends and goes on typing, killed at a random moment, again and again on
// one data root, each run starting from the draft the last one left. Every other run holds
// the root's write queue all along, as a backup's snapshot can for many seconds: its sends
// are killed while they wait.
TEST(ComposerSendDurability, AKillLosesNoSendAndNoTypingOlderThanTheDraftDelay)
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
        const QSet<QString> found = wordsOnDisk(root.path());
        for (const QString &word : std::as_const(mustSurvive))
            ASSERT_TRUE(found.contains(word)) << "round " << round << ": " << word.toStdString() << " was lost";
    }
    EXPECT_GE(mustSurvive.size(), 10);
    EXPECT_GE(sends, 5);
    EXPECT_GE(sendsKilledWaiting, 1) << "no kill found a send waiting for the held queue";
}

} // namespace
