// A memo file as found in a day folder: any text must either parse or be refused with the
// parser's own error, and a file read the usual way must give the general parser's memo.
#include "FuzzCheck.h"
#include "FuzzEnvironment.h"
#include "FuzzInput.h"

#include "Core/Markdown/MemoFrontmatterParser.h"
#include "Core/Markdown/UsualMemoFile.h"
#include "Core/Models/Memo.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzEnvironment::silenceLogs();
    const std::optional<Memo> usual = UsualMemoFile::read(FuzzInput::bytes(data, size), 1);
    const std::optional<QString> text = FuzzInput::fileText(data, size);
    if (!text) {
        FuzzCheck::require(!usual, "bytes the storage refuses are read the usual way");
        return 0;
    }
    try {
        MemoFrontmatterParser::ParsedMemo parsed = MemoFrontmatterParser::parse(*text);
        const Memo memo = Memo::fromFrontmatter(std::move(parsed.frontmatter), std::move(parsed.body), 1);
        (void)memo.isHidden();
        (void)qHash(memo);
        if (usual) {
            // The keyed form holds every field's text exactly, where memo equality would take
            // canonically equivalent texts for the same.
            FuzzCheck::require(usual->toJson() == memo.toJson(),
                               "the usual reading gives another memo than the general parser");
        }
    } catch (const MemoFrontmatterParser::ParseError &) {
        FuzzCheck::require(!usual, "a file the general parser refuses is read the usual way");
    }
    return 0;
}
