// Pasted HTML turned into Markdown, with the importer's helpers on the same text: any text
// converts (or gives nothing) without error.
#include "FuzzEnvironment.h"
#include "FuzzInput.h"

#include "Editor/Markdown/ClipboardMarkdownImporter.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzEnvironment::silenceLogs();
    const QString html = FuzzInput::text(data, size);
    (void)ClipboardMarkdownImporter::markdownFromHtml(html);
    (void)ClipboardMarkdownImporter::htmlFragment(html);
    (void)ClipboardMarkdownImporter::decodeEntities(html);
    (void)ClipboardMarkdownImporter::normalizeBlankLines(html);
    return 0;
}
