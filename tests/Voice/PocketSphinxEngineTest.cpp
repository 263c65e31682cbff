/*
 * Exercises speech recognition from the pure helpers up to a whole transcription. The first two
 * tests feed made-up folders and word lists to the static functions that find a model and join
 * words, so they need no audio. The fixture's tests write a model folder, synthesise speech and
 * decode it for real, checking text, word times and open descriptors. The last one runs the same
 * engine inside the segmented transcriber, where word times of separately decoded pieces must land
 * on the clock of the whole recording.
 */
#include "Core/Storage/CancellationToken.h"
#include "SpokenAudioFixture.h"
#include "support/QtTestPrinters.h"
#include "support/TempRoot.h"
#include "Voice/AudioAssetTool.h"
#include "Voice/PocketSphinxEngine.h"
#include "Voice/SegmentedTranscriber.h"

#include <QDir>
#include <QTest>
#include <gtest/gtest.h>

TEST(PocketSphinxEngineTest, FindsAModelFolderOnlyWithAllItsPieces)
{
    struct Case {
        QStringList files;
        bool found;
    };
    // A folder counts as a model with am/mdef, one language model (.lm, .lm.bin or .DMP) and a
    // dictionary (.dic or .dict). With a.lm and b.lm side by side the answer is no model, not a
    // pick of one.
    const QList<Case> cases = {
        {{"am/mdef", "zh.lm", "zh.dic"}, true},
        {{"am/mdef", "zh.lm.bin", "zh.dict"}, true},
        {{"am/mdef", "zh.DMP", "zh.dic"}, true},
        {{"am/means", "zh.lm", "zh.dic"}, false},
        {{"am/mdef", "zh.dic"}, false},
        {{"am/mdef", "zh.lm"}, false},
        {{"am/mdef", "a.lm", "b.lm", "zh.dic"}, false},
    };
    for (const Case &c : cases) {
        // A new root for each case, so that files of an earlier case can't complete a later one.
        TempRoot root;
        for (const QString &file : c.files)
            root.write(file, QByteArray("x"));
        const auto model = PocketSphinxEngine::findModel(root.path());
        EXPECT_EQ(model.has_value(), c.found) << c.files.join(' ').toStdString();
        // No case writes am/feat.params, so 16000 here is the rate used when the model states
        // none.
        if (model) {
            EXPECT_EQ(model->acousticModel, root.filePath("am"));
            EXPECT_EQ(model->sampleRate, 16000);
        }
    }
    TempRoot root;
    root.write("am/mdef", QByteArray("x"));
    // The rate stands between two other settings, so it has to be picked out by its name; 8000
    // then replaces the default of 16000.
    root.write("am/feat.params", QByteArray("-lowerf 130\n-samprate 8000\n-nfilt 25\n"));
    root.write("zh.lm", QByteArray("x"));
    root.write("zh.dic", QByteArray("x"));
    EXPECT_EQ(PocketSphinxEngine::findModel(root.path())->sampleRate, 8000);
    EXPECT_FALSE(PocketSphinxEngine::findModel(root.filePath("missing")).has_value());
    // An engine can be built without a model; it then reports itself unavailable.
    EXPECT_FALSE(PocketSphinxEngine(std::nullopt).isAvailable());
}

TEST(PocketSphinxEngineTest, JoinsWordsWithoutFillersMarkersOrSpacesBetweenChineseWords)
{
    // Markers in <>, [] and ++ are dropped, and so is the variant number: "world(2)" gives
    // "world". A space stays where either neighbour is Latin, as in "我们 use", and goes between two
    // Chinese words, even when a dropped filler stood between them: "天气(3)", "++BREATH++", "很好"
    // gives "天气很好".
    const QList<std::pair<QStringList, QString>> cases = {
        {{"<s>", "hello", "<sil>", "world(2)", "</s>"}, "hello world"},
        {{"[NOISE]", "今天", "天气(3)", "++BREATH++", "很好"}, "今天天气很好"},
        {{"我们", "use", "Qt", "开发"}, "我们 use Qt 开发"},
        {{"<sil>"}, ""},
    };
    for (const auto &[words, text] : cases)
        EXPECT_EQ(PocketSphinxEngine::joinWords(words), text) << words.join(' ').toStdString();
}

class PocketSphinxSpeechTest : public ::testing::Test {
protected:
    void SetUp() override { SpokenAudio::writeModelFolder(root.filePath("model")); }

    // Looks the model up again and returns a separate engine on each call; a test that needs
    // several decodes by one engine has to keep the returned object.
    PocketSphinxEngine engine() { return PocketSphinxEngine(PocketSphinxEngine::findModel(root.filePath("model"))); }

    TempRoot root;
};

TEST_F(PocketSphinxSpeechTest, RecognisesASpokenSentenceWithWordTimes)
{
    const QString wav = root.filePath("sentence.wav");
    ASSERT_TRUE(SpokenAudio::speak("hello world this is a test of speech recognition", wav));
    const TranscriptionResult result = engine().recognize(wav, 100, CancellationToken());
    EXPECT_EQ(result.text, QStringLiteral("hello world this is a test of speech recognition"));
    // One segment per word, in order, shifted by the offset; espeak speaks from its start.
    QStringList words;
    // Holds the end of the word before. It starts at the offset, so the first word may not begin
    // before 100 either.
    double previous = 100;
    for (const AudioTranscriptSegment &segment : result.transcript.segments) {
        words.append(segment.text);
        // The tolerance absorbs rounding, as the end is a sum of two doubles.
        EXPECT_GE(segment.start + 1e-6, previous);
        EXPECT_GT(segment.duration, 0);
        previous = segment.start + segment.duration;
    }
    EXPECT_EQ(words, result.text.split(QLatin1Char(' ')));
    // Stops here on an empty list, which the next line would index out of range.
    ASSERT_FALSE(result.transcript.segments.isEmpty());
    EXPECT_NEAR(result.transcript.segments[0].start, 100, 0.3);
    // By now this is the end of the last word. The bound of 104 also shows that the offset is
    // added once: added twice, the times would lie near 200.
    EXPECT_LT(previous, 100 + 4);
}

// A decode must not leave a descriptor open: a long recording is decoded piece by piece, and
// a process that runs for weeks would reach its limit.
TEST_F(PocketSphinxSpeechTest, DecodingLeavesNoDescriptorOpen)
{
    const QString clip = root.filePath("clip.wav");
    ASSERT_TRUE(SpokenAudio::speak("hello world", clip));
    const auto openDescriptors = [] {
        // The System filter lists entries whose link target is no ordinary path, such as pipes and
        // sockets. The descriptor that the listing itself opens is in both counts and cancels out.
        return QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);
    };
    PocketSphinxEngine recognizer = engine();
    // What a first use sets up once for the process stays.
    EXPECT_EQ(recognizer.recognize(clip, 0, CancellationToken()).text, QStringLiteral("hello world"));
    const qsizetype before = openDescriptors().size();

    // A decode that kept one descriptor would raise the count by two here.
    for (int piece = 0; piece < 2; ++piece)
        EXPECT_EQ(recognizer.recognize(clip, 0, CancellationToken()).text, QStringLiteral("hello world"));

    EXPECT_EQ(openDescriptors().size(), before);
}

// Real pieces cut by ffmpeg from a long M4A recording, each recognised by pocketsphinx.
TEST_F(PocketSphinxSpeechTest, LongRecordingIsRecognisedPieceByPiece)
{
    const QString clip = root.filePath("clip.wav");
    const QString placed = root.filePath("long.wav");
    const QString recording = root.filePath("long.m4a");
    ASSERT_TRUE(SpokenAudio::speak("hello world", clip));
    // Pieces are 55 s long, so 120 s is cut at 55 and 110 and each piece holds one clip: at 10 s
    // in the first, 15 s into the second and 2 s into the third.
    ASSERT_TRUE(SpokenAudio::place(clip, {10, 70, 112}, 120, placed));
    AudioAssetTool::convertToM4A(placed, recording);
    EXPECT_NEAR(AudioAssetTool::duration(recording), 120, 0.1);

    SegmentedTranscriber::Setup setup;
    setup.engine = std::make_unique<PocketSphinxEngine>(PocketSphinxEngine::findModel(root.filePath("model")));
    setup.workRoot = root.filePath("work");
    SegmentedTranscriber transcriber(std::move(setup));
    auto future = transcriber.transcribeWithTimeline(recording);
    ASSERT_TRUE(QTest::qWaitFor([&] { return future.isFinished(); }, 120000));
    const TranscriptionResult result = future.result();

    EXPECT_EQ(result.text, QStringLiteral("hello world\nhello world\nhello world"));
    EXPECT_EQ(result.totalSegmentCount, 3);
    EXPECT_EQ(result.failedSegmentCount, 0);
    // Each word has its own segment, so the starts of "hello" mark where the three clips were
    // found.
    QList<double> hellos;
    for (const AudioTranscriptSegment &segment : result.transcript.segments) {
        if (segment.text == QStringLiteral("hello"))
            hellos.append(segment.start);
    }
    ASSERT_EQ(hellos.size(), 3);
    // Where "hello" starts in the clip itself, shifted by where the clip was placed.
    const double leadIn = engine().recognize(clip, 0, CancellationToken()).transcript.segments.value(0).start;
    EXPECT_NEAR(hellos[0], 10 + leadIn, 0.3);
    EXPECT_NEAR(hellos[1], 70 + leadIn, 0.3);
    EXPECT_NEAR(hellos[2], 112 + leadIn, 0.3);
}
