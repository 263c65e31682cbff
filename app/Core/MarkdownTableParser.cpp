/*
 * Turns body lines into a table by looking at one start line and moving down. parse first demands
 * a header row directly followed by a divider row, then collects rows until a line no longer
 * splits into two cells. The header fixes the column count, and body rows are fitted to it. The
 * returned index lets the caller go on after the table.
 */
#include "Core/MarkdownTableParser.h"

#include "Core/Extensions/TextKit.h"

#include <algorithm>

namespace MarkdownTableParser {
namespace {

QStringList cells(const QString &line)
{
    QString content = TextKit::trimSpacesAndTabs(line);
    // The closing "|" is dropped only together with an opening one: "|a|b|" gives two cells, while
    // "a|b|" gives three, the last one empty.
    if (content.startsWith(u'|')) {
        content.remove(0, 1);
        if (content.endsWith(u'|'))
            content.chop(1);
    }
    QStringList result = content.split(u'|');
    for (QString &cell : result)
        cell = TextKit::trimSpacesAndTabs(cell);
    return result;
}

bool isTableRow(const QString &line)
{
    return TextKit::trimSpacesAndTabs(line).contains(u'|') && cells(line).size() >= 2;
}

bool isDividerCell(const QString &cell)
{
    if (cell.size() < 3 || !cell.contains(u'-'))
        return false;
    return std::all_of(cell.cbegin(), cell.cend(), [](QChar c) { return c == u'-' || c == u':'; });
}

bool isDividerRow(const QString &line)
{
    const QStringList dividerCells = cells(line);
    return dividerCells.size() >= 2 && std::all_of(dividerCells.cbegin(), dividerCells.cend(), isDividerCell);
}

QStringList padded(QStringList row, qsizetype count)
{
    // With a header of two cells, a row of three loses its last and a row of one gains an empty
    // cell.
    if (row.size() > count)
        row.resize(count);
    while (row.size() < count)
        row.append(QString());
    return row;
}

} // namespace

std::optional<Result> parse(const QStringList &lines, qsizetype startIndex)
{
    // A table needs two lines, so a start on the last line finds none.
    if (startIndex < 0 || startIndex + 1 >= lines.size())
        return std::nullopt;
    if (!isTableRow(lines.at(startIndex)) || !isDividerRow(lines.at(startIndex + 1)))
        return std::nullopt;
    Result result;
    result.table.headers = cells(lines.at(startIndex));
    if (result.table.headers.isEmpty())
        return std::nullopt;
    qsizetype index = startIndex + 2;
    for (; index < lines.size() && isTableRow(lines.at(index)); ++index)
        result.table.rows.append(padded(cells(lines.at(index)), result.table.headers.size()));
    result.nextIndex = index;
    return result;
}

} // namespace MarkdownTableParser
