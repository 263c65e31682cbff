/*
 * Checks that merging keeps the pending names in their order, repeats included, and appends the
 * transcript keys not yet among them, sorted.
 */
#include "Core/PendingMemoAttachments.h"

#include <gtest/gtest.h>

TEST(PendingMemoAttachments, AppendsMissingTranscribedAudioSortedAfterThePendingNames)
{
    const AudioTranscript transcript{QStringLiteral("你好"), {}};
    struct Case {
        const char *name;
        QStringList pending;
        QStringList transcribed;
        QStringList expected;
    };
    // In the second case b.m4a stays ahead of a.m4a although it sorts after it; in the third,
    // capital B comes before small a.
    const Case cases[] = {
        {"no transcripts", {"b.png", "a.m4a"}, {}, {"b.png", "a.m4a"}},
        {"pending first, then sorted keys", {"b.m4a"}, {"b.m4a", "a.m4a"}, {"b.m4a", "a.m4a"}},
        {"keys sorted case-sensitively", {}, {"b.m4a", "B.m4a", "a.m4a"}, {"B.m4a", "a.m4a", "b.m4a"}},
        {"repeats stay and are not appended again", {"x.m4a", "x.m4a"}, {"x.m4a"}, {"x.m4a", "x.m4a"}},
    };
    for (const Case &c : cases) {
        TranscriptMap transcripts;
        for (const QString &name : c.transcribed)
            transcripts.insert(name, transcript);
        EXPECT_EQ(PendingMemoAttachments::merged(c.pending, transcripts), c.expected) << c.name;
    }
}
