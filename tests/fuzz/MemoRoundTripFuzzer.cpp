// A memo file that parses must be writable again and read back unchanged: decoding the
// encoded memo gives the same memo, and encoding that gives the same text.
#include "FuzzCheck.h"
#include "FuzzEnvironment.h"
#include "FuzzInput.h"

#include "Core/Markdown/MemoFrontmatterParser.h"
#include "Core/Yaml/YamlError.h"

#include <cmath>

namespace {

// NaN is a valid YAML number but never equal to itself, so such a memo is compared by its
// encoded text alone.
bool holdsNaN(const MemoFrontmatter &frontmatter)
{
    for (const AudioTranscript &transcript : frontmatter.audioTranscripts) {
        for (const AudioTranscriptSegment &segment : transcript.segments) {
            if (std::isnan(segment.start) || std::isnan(segment.duration))
                return true;
        }
    }
    return false;
}

QString encoded(const MemoFrontmatterParser::ParsedMemo &memo)
{
    try {
        return MemoFrontmatterParser::serialize(memo.frontmatter, memo.body);
    } catch (const YamlError &error) {
        FuzzCheck::fail(QStringLiteral("a parsed memo does not encode: ") + error.message());
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzEnvironment::silenceLogs();
    const std::optional<QString> text = FuzzInput::fileText(data, size);
    if (!text)
        return 0;
    MemoFrontmatterParser::ParsedMemo first;
    try {
        first = MemoFrontmatterParser::parse(*text);
    } catch (const MemoFrontmatterParser::ParseError &) {
        return 0;
    }

    const QString firstText = encoded(first);
    MemoFrontmatterParser::ParsedMemo second;
    try {
        second = MemoFrontmatterParser::parse(firstText);
    } catch (const MemoFrontmatterParser::ParseError &error) {
        FuzzCheck::fail(QStringLiteral("an encoded memo does not parse: ") + error.message());
    }
    if (!holdsNaN(first.frontmatter))
        FuzzCheck::require(second.frontmatter == first.frontmatter, "the header changes in a round trip");
    FuzzCheck::require(second.body == first.body, "the body changes in a round trip");
    FuzzCheck::require(encoded(second) == firstText, "encoding a decoded memo is not stable");
    return 0;
}
