// Inline tags of a memo body: every match lies inside the text, in order, its tag the
// text of its tag range inside its full range, and masking keeps every position.
#include "FuzzCheck.h"
#include "FuzzEnvironment.h"
#include "FuzzInput.h"

#include "Core/TagParser.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzEnvironment::silenceLogs();
    const QString text = FuzzInput::text(data, size);

    const QString masked = TagParser::maskedForTagParsing(text);
    FuzzCheck::require(masked.size() == text.size(), "masking changes the text's length");

    qsizetype previousEnd = 0;
    for (const TagParser::Match &match : TagParser::matches(text)) {
        FuzzCheck::requireRangeWithin(match.fullRange.location, match.fullRange.length, text.size(),
                                      "a tag's full range lies outside the text");
        FuzzCheck::require(match.tagRange.location >= match.fullRange.location
                               && match.tagRange.end() == match.fullRange.end(),
                           "a tag's range is not the end of its full range");
        FuzzCheck::require(match.fullRange.location >= previousEnd, "tag matches overlap or are out of order");
        FuzzCheck::require(text.mid(match.tagRange.location, match.tagRange.length) == match.tag,
                           "a tag is not the text of its range");
        previousEnd = match.fullRange.end();
    }

    // A range cut from the middle of the text finds only tags inside it.
    const TagParser::TextRange middle{text.size() / 4, text.size() / 2};
    for (const TagParser::Match &match : TagParser::matches(text, middle)) {
        FuzzCheck::require(match.fullRange.location >= middle.location && match.fullRange.end() <= middle.end(),
                           "a tag found in a range reaches outside it");
    }
    (void)TagParser::tags(text);
    (void)TagParser::removingInlineTags(text);
    return 0;
}
