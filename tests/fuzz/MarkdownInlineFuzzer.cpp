// One block's text through the inline parser (both white-space modes) and the styler, the
// first line being the search keyword to highlight: any text gives well-formed styled text.
#include "FuzzCheck.h"
#include "FuzzEnvironment.h"
#include "FuzzInput.h"

#include "Editor/Markdown/InlineMarkdownStyler.h"
#include "Editor/Markdown/MarkdownInlineParser.h"
#include "Editor/Markdown/MarkdownRenderCache.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzEnvironment::silenceLogs();
    const auto [keyword, text] = FuzzInput::splitAtFirstLine(FuzzInput::text(data, size));

    FuzzCheck::requireWellFormed(MarkdownInlineParser::parse(text, MarkdownInlineParser::Syntax::Full),
                                 "inline parse (full syntax)");
    FuzzCheck::requireWellFormed(
        MarkdownInlineParser::parse(text, MarkdownInlineParser::Syntax::InlineOnlyPreservingWhitespace),
        "inline parse (white space kept)");

    MarkdownRenderCache cache;
    const InlineMarkdownStyler styler(QColor(0x33, 0x66, 0xcc), cache);
    FuzzCheck::requireWellFormed(styler.inlineAttributed(text, QColor(Qt::black), keyword), "styled block text");
    FuzzCheck::requireWellFormed(InlineMarkdownStyler::manualBoldFallback(text, QColor(Qt::black)),
                                 "bold fallback");
    return 0;
}
