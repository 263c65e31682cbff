/*
 * Drives the segmented transcriber without real audio: a fake engine supplies the answers, and two
 * lambdas stand in for reading the duration and cutting pieces. The fixture holds what they
 * record, and the tests compare it with the result. Audio that fits one piece goes to the engine
 * as it is; longer audio is exported piece by piece into a working folder, recognised with each
 * piece's offset and joined. The remaining tests follow failures, a stop request and withheld
 * consent to the error the caller sees and the folder left behind.
 */
#include "Core/Storage/Backup/CancellationError.h"
#include "FakeRecognitionEngine.h"
#include "support/ProcessStopGuard.h"
#include "support/QtTestPrinters.h"
#include "support/TempRoot.h"
#include "Voice/SegmentedTranscriber.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTest>
#include <gtest/gtest.h>
#include <cmath>
#include <limits>

namespace {

// One request to cut a piece. The permissions are read during the call, because the working folder
// is gone by the time a test can look.
struct ExportCall {
    QString target;
    double start = 0;
    double length = 0;
    QFile::Permissions folderPermissions;
    QFile::Permissions parentPermissions;
};

// Permissions as owner, group and others (QFileInfo adds the same bits again for "user").
QFile::Permissions segmentedTranscriberModeOf(const QString &path)
{
    return QFileInfo(path).permissions() & ~(QFile::ReadUser | QFile::WriteUser | QFile::ExeUser);
}

class SegmentedTranscriberTest : public ::testing::Test {
protected:
    // Builds a transcriber whose recording lasts the given number of seconds, whatever path it is
    // asked about. The lambdas hold a pointer to the fixture, so the transcriber must not outlive
    // it.
    std::unique_ptr<SegmentedTranscriber> transcriber(double seconds)
    {
        SegmentedTranscriber::Setup setup;
        // The engine is moved into the transcriber; the tests still reach its calls and settings
        // through the shared state.
        setup.engine = std::make_unique<FakeRecognitionEngine>(engine);
        setup.workRoot = root.filePath(QStringLiteral("voice"));
        setup.media.duration = [this, seconds](const QString &) {
            ++durationReads;
            return seconds;
        };
        // Only records the call and writes no file. It records before it throws, so failed exports
        // are counted too.
        setup.media.exportPiece = [this](const QString &, double start, double length, const QString &target) {
            const QString folder = QFileInfo(target).path();
            exports.append({target, start, length, segmentedTranscriberModeOf(folder),
                            segmentedTranscriberModeOf(folder + QStringLiteral("/.."))});
            if (exportFails)
                throw std::runtime_error("disk full");
        };
        return std::make_unique<SegmentedTranscriber>(std::move(setup));
    }

    // Runs one transcription to its end; the progress messages land in `messages`.
    QFuture<TranscriptionResult> run(double seconds)
    {
        // Kept in a local until the wait is over, so the transcriber lives as long as its work.
        auto subject = transcriber(seconds);
        auto future = subject->transcribeWithTimeline(QStringLiteral("/data/voice.m4a"),
                                                      [this](const TranscriptionProgress &progress) {
                                                          messages.append(progress.message());
                                                          steps.append(progress);
                                                      });
        // Waiting this way keeps the event loop running, which a blocking wait on the future would
        // not. The future returned is then finished, so the tests can read it at once.
        EXPECT_TRUE(QTest::qWaitFor([&] { return future.isFinished(); }, 10000));
        // Progress posted before the result has been delivered by now.
        QCoreApplication::processEvents();
        return future;
    }

    // Gives the message of the error stored in the future, or an empty string on success.
    // Cancellations come through here as well, so telling them from failures takes a second look
    // at the type.
    static QString failure(const QFuture<TranscriptionResult> &future)
    {
        try {
            future.result();
        } catch (const ZaveloError &error) {
            return error.message();
        }
        return QString();
    }

    TempRoot root;
    std::shared_ptr<FakeRecognitionEngine::State> engine = std::make_shared<FakeRecognitionEngine::State>();
    // Shows whether the transcriber got as far as reading the recording.
    int durationReads = 0;
    bool exportFails = false;
    QList<ExportCall> exports;
    QStringList messages;
    QList<TranscriptionProgress> steps;
};

TEST(SegmentedTranscriberRangesTest, CutsIntoPiecesOfFiftyFiveSeconds)
{
    using Ranges = QList<SegmentedTranscriber::Range>;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // An unusable length (not a number, zero, negative or infinite) gives one piece of 55 s. An
    // exact multiple gets no empty piece at the end: 110 makes two, while 110.5 makes a third of
    // 0.5 s.
    const QList<std::pair<double, Ranges>> cases = {
        {30, {{0, 30}}},
        {nan, {{0, 55}}},
        {0, {{0, 55}}},
        {-1, {{0, 55}}},
        {std::numeric_limits<double>::infinity(), {{0, 55}}},
        {55, {{0, 55}}},
        {110, {{0, 55}, {55, 55}}},
        {110.5, {{0, 55}, {55, 55}, {110, 0.5}}},
        {120, {{0, 55}, {55, 55}, {110, 10}}},
    };
    for (const auto &[seconds, expected] : cases) {
        const Ranges pieces = SegmentedTranscriber::ranges(seconds);
        // Must hold before the loop, which indexes both lists by the same position.
        ASSERT_EQ(pieces.size(), expected.size()) << seconds;
        for (qsizetype i = 0; i < pieces.size(); ++i) {
            EXPECT_DOUBLE_EQ(pieces[i].start, expected[i].start) << seconds;
            // The last piece's length is what remains after the full ones, so it may carry a
            // rounding error.
            EXPECT_NEAR(pieces[i].duration, expected[i].duration, 1e-9) << seconds;
        }
    }
}

TEST_F(SegmentedTranscriberTest, ShortAudioIsRecognisedWholeWithoutExport)
{
    for (const double seconds : {30.0, 0.0, std::numeric_limits<double>::quiet_NaN()}) {
        // The recorded calls and progress add up across runs of one fixture, so they are emptied
        // for each length. The exports are not, which lets the check after the loop cover all
        // three runs.
        engine->calls.clear();
        messages.clear();
        steps.clear();
        const auto future = run(seconds);
        const TranscriptionResult result = future.result();
        EXPECT_EQ(result.text, QStringLiteral("你好"));
        EXPECT_EQ(result.totalSegmentCount, 1);
        EXPECT_EQ(result.failedSegmentCount, 0);
        ASSERT_EQ(engine->calls.size(), 1);
        EXPECT_EQ(engine->calls[0].filePath, QStringLiteral("/data/voice.m4a"));
        EXPECT_EQ(engine->calls[0].timeOffset, 0);
        // One step before the piece and one after it. With a single piece the message shows no
        // count, so both read the same.
        EXPECT_EQ(messages, QStringList({QStringLiteral("正在转文字..."), QStringLiteral("正在转文字...")}));
        // For an unknown length the progress shows the 55 s of the fallback piece.
        const double end = std::isfinite(seconds) && seconds > 0 ? seconds : 55;
        EXPECT_EQ(steps, (QList<TranscriptionProgress>{{0, 1, 0, end}, {1, 1, 0, end}}));
    }
    EXPECT_TRUE(exports.isEmpty());
}

TEST_F(SegmentedTranscriberTest, LongAudioJoinsPiecesInAPrivateFolderThatIsRemoved)
{
    // The second piece holds only white space: no line, but its segment stays.
    engine->answer = [](int index) { return index == 1 ? QStringLiteral("  \n") : QStringLiteral("第%1段").arg(index); };
    const TranscriptionResult result = run(120).result();

    // Each of the three pieces reports before and after its work. "1/3" comes twice in a row: once
    // when the first piece is done and once when the second begins.
    EXPECT_EQ(messages, QStringList({"正在转文字 0/3", "正在转文字 1/3", "正在转文字 1/3", "正在转文字 2/3",
                                     "正在转文字 2/3", "正在转文字 3/3"}));
    EXPECT_EQ(result.text, QStringLiteral("第0段\n第2段"));
    EXPECT_EQ(result.transcript.text, result.text);
    ASSERT_EQ(result.transcript.segments.size(), 3);
    // Segment times are on the clock of the whole recording: the pieces start at 55 and 110, and
    // the fake's segments begin 3 s into their piece, which gives 58 and 113.
    EXPECT_DOUBLE_EQ(result.transcript.segments[1].start, 58);
    EXPECT_DOUBLE_EQ(result.transcript.segments[2].start, 113);
    // A piece with only white space is no failure, unlike one whose recognition throws.
    EXPECT_EQ(result.failedSegmentCount, 0);
    EXPECT_EQ(result.totalSegmentCount, 3);

    ASSERT_EQ(exports.size(), 3);
    // Pieces are numbered from zero, so the third is segment_2.
    const QFileInfo piece(exports[2].target);
    EXPECT_EQ(piece.fileName(), QStringLiteral("segment_2.m4a"));
    EXPECT_TRUE(piece.dir().dirName().contains(QRegularExpression(
        QStringLiteral("^zavelo_transcription_[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$"))));
    // Only the owner can enter the folder of voice pieces, and its parent.
    EXPECT_EQ(exports[2].folderPermissions, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_EQ(exports[2].parentPermissions, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_DOUBLE_EQ(exports[2].start, 110);
    EXPECT_DOUBLE_EQ(exports[2].length, 10);
    // The engine gets the exported piece, not the recording, and the offset at which that piece
    // was cut.
    EXPECT_EQ(engine->calls[2].filePath, exports[2].target);
    EXPECT_DOUBLE_EQ(engine->calls[2].timeOffset, 110);
    // The folder existed when its permissions were read during the export; by the end of the run
    // it is removed.
    EXPECT_FALSE(QFileInfo::exists(piece.path()));
}

TEST_F(SegmentedTranscriberTest, AFailedPieceGivesAPartialResult)
{
    // The middle piece throws, and the ones around it still reach the text. The loss shows only in
    // the counts, one failed out of three.
    engine->answer = [](int index) {
        if (index == 1)
            throw TranscriberError::recognitionFailed(QStringLiteral("无识别结果"));
        return QStringLiteral("第%1段").arg(index);
    };
    const TranscriptionResult result = run(120).result();
    EXPECT_EQ(result.text, QStringLiteral("第0段\n第2段"));
    EXPECT_EQ(result.failedSegmentCount, 1);
    EXPECT_EQ(result.totalSegmentCount, 3);
    EXPECT_TRUE(result.isPartial());
}

TEST_F(SegmentedTranscriberTest, EveryPieceFailingFailsAndLeavesNoFolder)
{
    // The failure comes from the export, before recognition, so the engine is not called at all.
    // The three recorded exports show that one failed piece doesn't keep the next from being
    // tried.
    exportFails = true;
    const auto future = run(120);
    EXPECT_EQ(failure(future), QStringLiteral("语音识别失败: 长录音共 3 段，全部转写失败"));
    EXPECT_EQ(exports.size(), 3);
    EXPECT_TRUE(engine->calls.isEmpty());
    EXPECT_TRUE(QDir(root.filePath(QStringLiteral("voice"))).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());
}

// A quit asks every long job to stop: a long transcription ends before its next piece with
// a cancellation, which nobody is told of, and leaves no working folder.
TEST_F(SegmentedTranscriberTest, AStopRequestEndsALongTranscriptionBeforeItsNextPiece)
{
    const ProcessStopGuard quits;
    engine->answer = [](int index) {
        // Asked for while the first piece is being recognised. That piece still returns its text,
        // and the stop takes effect before the second is exported, hence one export and one call.
        ProcessStop::shared().request();
        return QStringLiteral("第%1段").arg(index);
    };
    const auto future = run(120);
    // The text of the finished first piece is not handed out as a partial result; the whole run
    // counts as cancelled.
    EXPECT_THROW(future.result(), CancellationError);
    EXPECT_EQ(exports.size(), 1);
    EXPECT_EQ(engine->calls.size(), 1);
    EXPECT_TRUE(
        QDir(root.filePath(QStringLiteral("voice"))).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());
}

// Refused or put off, the transcription ends before the file is read; only the refusal is
// a failure to tell, the question closed without an answer stops it quietly.
TEST_F(SegmentedTranscriberTest, RefusedPutOffOrMissingEngineEndsBeforeReadingTheFile)
{
    using Answer = TranscriptionConsent::Answer;
    struct Case {
        const char *name;
        Answer permission;
        bool available;
        QString message;
        bool cancelled;
    };
    // Being put off also carries a message, so the message alone doesn't mark a failure; the last
    // field says whether the error is a cancellation.
    const QList<Case> cases = {
        {"refused", Answer::refused, true, QStringLiteral("未授权语音识别，请在「设置 → AI 服务」中允许"), false},
        {"put off", Answer::unanswered, true, QStringLiteral("操作已取消"), true},
        {"unavailable", Answer::allowed, false, QStringLiteral("语音识别失败: 语音识别服务不可用"), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        engine->permission = c.permission;
        engine->available = c.available;
        const QFuture<TranscriptionResult> future = run(30);
        EXPECT_EQ(failure(future), c.message);
        // The message check has already used the result once, and a finished future throws its
        // error again on each read. Errors of another type leave this false.
        bool cancelled = false;
        try {
            future.result();
        } catch (const CancellationError &) {
            cancelled = true;
        } catch (...) {
        }
        EXPECT_EQ(cancelled, c.cancelled);
    }
    // A setup with no engine at all ends in the same message as an engine that reports itself
    // unavailable.
    SegmentedTranscriber none({});
    auto future = none.transcribeWithTimeline(QStringLiteral("/data/voice.m4a"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return future.isFinished(); }, 10000));
    EXPECT_EQ(failure(future), QStringLiteral("语音识别失败: 语音识别服务不可用"));
    // Both counts gather over the three cases of the loop, so none of them got as far as the
    // duration or the engine.
    EXPECT_EQ(durationReads, 0);
    EXPECT_TRUE(engine->calls.isEmpty());
}

} // namespace
