// A memo file as found in a day folder: any text must either parse or be refused with the
// parser's own error.
#include "FuzzEnvironment.h"
#include "FuzzInput.h"

#include "Core/Markdown/MemoFrontmatterParser.h"
#include "Core/Models/Memo.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzEnvironment::silenceLogs();
    const std::optional<QString> text = FuzzInput::fileText(data, size);
    if (!text)
        return 0;
    try {
        MemoFrontmatterParser::ParsedMemo parsed = MemoFrontmatterParser::parse(*text);
        const Memo memo = Memo::fromFrontmatter(std::move(parsed.frontmatter), std::move(parsed.body), 1);
        (void)memo.isHidden();
        (void)qHash(memo);
    } catch (const MemoFrontmatterParser::ParseError &) {
    }
    return 0;
}
