/*
 * Feeds texts around the limit of 500 characters to SpeechTextChunker::chunks and compares the
 * exact chunks. The table shows how sentence ends cut a text into pieces, how pieces are joined
 * again with full stops, and which characters count towards the limit.
 */
#include "AI/SpeechTextChunker.h"

#include <gtest/gtest.h>

namespace {

QString times(const QString &unit, int count)
{
    return unit.repeated(count);
}

TEST(SpeechTextChunker, CutsLongTextsAtSentenceEndsIntoChunksOfFiveHundredCharacters)
{
    const QString thumb = QStringLiteral("👍🏽"); // one character, four UTF-16 units
    // Two such pieces and their joint make 401 characters, which leaves room for 99 more.
    const QString piece = times(QStringLiteral("字"), 200);
    struct Case {
        const char *name;
        QString text;
        QStringList chunks;
    };
    // A piece joins a chunk while the chunk's length plus the piece is at most 500; the new joint
    // is left out of that sum. So 200 and 300 give 500 and are joined into 501 characters, while
    // 401 and 100 give 501 and start a new chunk. In the combining-mark row, 299, the joint with
    // its mark as one, and 199 make 499, so x still fits; counted apart they would make 500 and x
    // would be cut off.
    const QList<Case> cases = {
        {"500 characters go as they are, spaces included",
         QStringLiteral("  ") + times(QStringLiteral("a"), 496) + QStringLiteral("。 "),
         {QStringLiteral("  ") + times(QStringLiteral("a"), 496) + QStringLiteral("。 ")}},
        {"characters are grapheme clusters", times(thumb, 500), {times(thumb, 500)}},
        {"501 characters without a sentence end are trimmed into one chunk",
         QStringLiteral(" \t") + times(QStringLiteral("b"), 497) + QStringLiteral("\t "),
         {times(QStringLiteral("b"), 497)}},
        {"exclamations and questions are read with full stops between them, the joints counted",
         times(QStringLiteral("好！真的？"), 120),
         {times(QStringLiteral("好。真的。"), 100) + QStringLiteral("好"),
          times(QStringLiteral("真的。好。"), 19) + QStringLiteral("真的")}},
        {"the joints already in a chunk count towards its 500 characters",
         piece + QStringLiteral(". ") + piece + QStringLiteral("! ") + times(QStringLiteral("字"), 100)
             + QStringLiteral("?") + QStringLiteral("x"),
         {piece + QStringLiteral("。") + piece, times(QStringLiteral("字"), 100) + QStringLiteral("。x")}},
        {"only the joint being added is not counted: a chunk reaches 501 characters",
         piece + QStringLiteral("。") + times(QStringLiteral("字"), 300) + QStringLiteral("。x"),
         {piece + QStringLiteral("。") + times(QStringLiteral("字"), 300), QStringLiteral("x")}},
        {"a joint and the combining mark after it are one character",
         times(QStringLiteral("字"), 299) + QStringLiteral("。\u0301") + times(QStringLiteral("字"), 199)
             + QStringLiteral("。x"),
         {times(QStringLiteral("字"), 299) + QStringLiteral("。\u0301") + times(QStringLiteral("字"), 199)
          + QStringLiteral("。x")}},
        {"a piece longer than 500 characters is a chunk of its own",
         QStringLiteral("短句。") + times(QStringLiteral("长"), 600) + QStringLiteral("。尾"),
         {QStringLiteral("短句"), times(QStringLiteral("长"), 600), QStringLiteral("尾")}},
        {"line breaks are not trimmed", times(QStringLiteral("行\n"), 300), {times(QStringLiteral("行\n"), 300)}},
        {"sentence ends and spaces alone give no chunk", times(QStringLiteral("。 "), 300), {}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(SpeechTextChunker::chunks(c.text), c.chunks) << c.name;
}

} // namespace
