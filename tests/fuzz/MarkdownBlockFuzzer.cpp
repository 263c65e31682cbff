// A memo body cut into display blocks: any text parses, and every table block is whole.
#include "FuzzCheck.h"
#include "FuzzEnvironment.h"
#include "FuzzInput.h"

#include "Editor/Markdown/MarkdownBlockParser.h"
#include "Editor/Markdown/MarkdownRenderCache.h"

// Only table blocks carry a checked property; the other two parser calls just have to return
// without crashing.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzEnvironment::silenceLogs();
    const QString body = FuzzInput::text(data, size);
    const QList<MarkdownBlock> blocks = MarkdownBlockParser::parseBlocks(body);
    for (const MarkdownBlock &block : blocks) {
        if (block.kind != MarkdownBlock::Kind::Table)
            continue;
        FuzzCheck::require(block.table.headers.size() >= 2, "a table block has fewer than two columns");
        // The header sets the width: with three headers, each row needs exactly three cells, even
        // if some are empty.
        for (const QStringList &row : block.table.rows)
            FuzzCheck::require(row.size() == block.table.headers.size(), "a table row has another cell count");
    }
    (void)MarkdownBlockParser::mermaidCodes(body);
    // A new cache for each input keeps results of earlier inputs out, so a replay does the same
    // work.
    MarkdownRenderCache cache;
    (void)MarkdownBlockParser::displayBlocks(body, cache);
    return 0;
}
