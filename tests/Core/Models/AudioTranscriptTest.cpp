/*
 * Checks when a transcript counts as empty, how a segment's end is worked out, what equality and
 * hashing look at, and how the JSON form is decoded. Equality carries the round-trip check, so
 * segments must compare by text and times while ignoring the id made for each object. The decoding
 * checks start from one valid object and spoil a copy of it, so each failure has a single cause.
 */
#include "Core/Models/AudioTranscript.h"

#include "Core/Extensions/DecodingError.h"

#include <QJsonArray>
#include <gtest/gtest.h>

TEST(AudioTranscript, IsEmptyWithBlankTextOrNoSegments)
{
    const AudioTranscriptSegment segment(QStringLiteral("x"), 0, 1);
    const struct {
        const char *text;
        bool withSegment;
        bool empty;
    } cases[] = {
        {"  \n", false, true},
        {"  \n", true, true},
        {"你好", false, true},
        {"你好", true, false},
    };
    for (const auto &c : cases) {
        AudioTranscript transcript{QString::fromUtf8(c.text), {}};
        if (c.withSegment)
            transcript.segments.append(segment);
        // Blank text makes a transcript empty even with a segment, and so does text without
        // segments; both parts are needed.
        EXPECT_EQ(transcript.isEmpty(), c.empty) << c.text << c.withSegment;
    }
}

TEST(AudioTranscript, SegmentsLastAtLeastAThirdOfASecond)
{
    // The floor is 0.35 s: durations of 0.2 and -1 both end at 10 + 0.35 = 10.35, while 2 is kept
    // and ends at 12.
    EXPECT_DOUBLE_EQ(AudioTranscriptSegment(QString(), 10, 0.2).end(), 10.35);
    EXPECT_DOUBLE_EQ(AudioTranscriptSegment(QString(), 10, 2).end(), 12);
    EXPECT_DOUBLE_EQ(AudioTranscriptSegment(QString(), 10, -1).end(), 10.35);
}

TEST(AudioTranscript, SegmentsCompareAndHashWithoutTheirIds)
{
    const AudioTranscriptSegment a(QStringLiteral("hi"), 0.0, 1.5);
    // 0.0 and -0.0 compare equal but differ in their bits, so a hash over the raw bits would break
    // the rule that equal values hash alike.
    const AudioTranscriptSegment b(QStringLiteral("hi"), -0.0, 1.5);
    EXPECT_NE(a.id, b.id);
    EXPECT_EQ(a, b);
    EXPECT_EQ(qHash(a), qHash(b));
    EXPECT_NE(a, AudioTranscriptSegment(QStringLiteral("ho"), 0.0, 1.5));
    EXPECT_NE(a, AudioTranscriptSegment(QStringLiteral("hi"), 0.0, 1.6));
}

TEST(AudioTranscript, KeyedFormRequiresEveryKey)
{
    const AudioTranscript transcript{QStringLiteral("abc"),
                                     {AudioTranscriptSegment(QStringLiteral("a"), 0, 1),
                                      AudioTranscriptSegment(QStringLiteral("b"), 1, 1),
                                      AudioTranscriptSegment(QStringLiteral("c"), 2, 0.5)}};
    const QJsonObject json = transcript.toJson();
    EXPECT_EQ(AudioTranscript::fromJson(json), transcript);
    EXPECT_EQ(AudioTranscript{}.toJson().value(QStringLiteral("segments")).toArray(), QJsonArray());

    // Gives the decoder's message, or an empty string when decoding succeeds.
    const auto errorOf = [](const QJsonObject &object) {
        try {
            AudioTranscript::fromJson(object);
        } catch (const DecodingError &error) {
            return error.message();
        }
        return QString();
    };
    QJsonObject noSegments = json;
    noSegments.remove(QStringLiteral("segments"));
    EXPECT_EQ(errorOf(noSegments), QString::fromUtf8("缺少键“segments”"));
    QJsonObject textlessSegment = json;
    textlessSegment.insert(QStringLiteral("segments"), QJsonArray{QJsonObject{{"start", 0}, {"duration", 1}}});
    // The message carries the full path with the index, here segments[0].text.
    EXPECT_EQ(errorOf(textlessSegment), QString::fromUtf8("缺少键“segments[0].text”"));
    QJsonObject wordStart = json;
    wordStart.insert(QStringLiteral("segments"),
                     QJsonArray{QJsonObject{{"text", "a"}, {"start", "soon"}, {"duration", 1}}});
    EXPECT_EQ(errorOf(wordStart), QString::fromUtf8("“segments[0].start”的值应为数字"));
}
