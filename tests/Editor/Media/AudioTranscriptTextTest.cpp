/*
 * Checks how AudioTranscriptText turns a playback time into a segment, and that segment into a
 * marked range of the joined text. It also checks that the widget keeps the text hidden until its
 * toggle is clicked.
 */
#include "Editor/Media/AudioTranscriptText.h"

#include <QAbstractButton>
#include <QLabel>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// The default whole text differs from every segment's text, so a result shows which of the two it
// came from.
AudioTranscript transcriptOf(QList<AudioTranscriptSegment> segments, const QString &text = QStringLiteral("全文"))
{
    AudioTranscript transcript;
    transcript.text = text;
    transcript.segments = std::move(segments);
    return transcript;
}

} // namespace

TEST(AudioTranscriptTextTest, TheActiveSegmentHoldsTheTimeOrIsTheLastThatStarted)
{
    // The spans are 9.8 to 10.15, 12 to 14 and, for the segment of no length, 13 to 13.35. So 13.0
    // lies in the last two and gives 1, 14.5 is past them all and gives 2, and 9.0 comes before
    // the first start and gives nothing.
    const AudioTranscript transcript = transcriptOf(
        {{QStringLiteral("早"), 9.8, 0.1}, {QStringLiteral("安"), 12.0, 2.0}, {QStringLiteral("啊"), 13.0, 0}});
    const struct {
        std::optional<double> time;
        std::optional<int> index;
    } cases[] = {
        {10.0, 0},            // a 0.1 s segment spans 0.35 s
        {11.0, 0},            // between segments: the last that started
        {12.5, 1}, {13.0, 1}, // the first segment holding the time wins
        {14.5, 2}, {9.0, std::nullopt}, {std::nullopt, std::nullopt},
    };
    for (const auto &c : cases)
        EXPECT_EQ(AudioTranscriptText::activeSegmentIndex(transcript, c.time), c.index) << c.time.value_or(-1);
    EXPECT_EQ(AudioTranscriptText::activeSegmentIndex(transcriptOf({}), 1.0), std::nullopt);
}

TEST(AudioTranscriptTextTest, TheJoinedTextMarksThePlayingSegmentAndFallsBackToTheWholeText)
{
    const AudioTranscript transcript = transcriptOf({{QStringLiteral("今天"), 0, 1}, {QStringLiteral("下雨"), 1, 1}});
    using H = AudioTranscriptText::Highlight;
    // 1.5 s falls in the second segment, which starts after two characters and is two long.
    // Without a time the mark is -1 and 0.
    EXPECT_EQ(AudioTranscriptText::highlightedText(transcript, 1.5), (H{QStringLiteral("今天下雨"), 2, 2}));
    EXPECT_EQ(AudioTranscriptText::highlightedText(transcript, std::nullopt), (H{QStringLiteral("今天下雨"), -1, 0}));
    EXPECT_EQ(AudioTranscriptText::highlightedText(transcriptOf({{QString(), 0, 1}}), 0.5),
              (H{QStringLiteral("全文")}));
}

TEST(AudioTranscriptTextTest, TheTextShowsOnlyOnceOpened)
{
    AudioTranscriptText view;
    view.setTranscript(transcriptOf({{QStringLiteral("<b>今天</b>"), 0, 1}}), 0.5);
    view.show();
    EXPECT_FALSE(view.textLabel()->isVisible());
    QTest::mouseClick(view.toggleButton(), Qt::LeftButton);
    EXPECT_TRUE(view.isExpanded());
    EXPECT_TRUE(view.textLabel()->isVisible());
    // The label takes markup for the highlight, so tags inside a transcript must be escaped to
    // show as text.
    EXPECT_TRUE(view.textLabel()->text().contains(QStringLiteral("&lt;b&gt;今天")));
}
