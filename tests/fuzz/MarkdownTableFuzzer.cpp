// Pipe tables tried at every line of a body: a table found has at least two columns, rows
// as wide as its header, and ends after its divider and inside the lines.
#include "FuzzCheck.h"
#include "FuzzEnvironment.h"
#include "FuzzInput.h"

#include "Core/MarkdownTableParser.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzEnvironment::silenceLogs();
    const QStringList lines = FuzzInput::text(data, size).split(QLatin1Char('\n'));
    for (qsizetype start = 0; start <= lines.size(); ++start) {
        const std::optional<MarkdownTableParser::Result> result = MarkdownTableParser::parse(lines, start);
        if (!result)
            continue;
        FuzzCheck::require(result->nextIndex >= start + 2 && result->nextIndex <= lines.size(),
                           "a table ends before its divider or past the lines");
        FuzzCheck::require(result->table.headers.size() >= 2, "a table has fewer than two columns");
        FuzzCheck::require(result->table.rows.size() == result->nextIndex - start - 2,
                           "a table's rows are not the lines after its divider");
        for (const QStringList &row : result->table.rows)
            FuzzCheck::require(row.size() == result->table.headers.size(), "a table row has another cell count");
    }
    return 0;
}
