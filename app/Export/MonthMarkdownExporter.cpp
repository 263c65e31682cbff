/*
 * Builds one Markdown text in a single walk over the memos, opening a day section whenever the
 * date differs from the previous entry's. Nothing here sorts the entries or checks them against
 * the given month, so the caller must pass them selected and ordered.
 */
#include "Export/MonthMarkdownExporter.h"

#include "Core/Extensions/TextKit.h"

#include <QLocale>
#include <QStringList>

namespace MonthMarkdownExporter {
namespace {

QString memoHeader(const Memo &memo)
{
    QStringList visibleTags;
    // Tags starting with an underscore stay out of the file: time 09:30 with tags "_x" and "work"
    // gives "**09:30** · #work".
    for (const QString &tag : memo.tags)
        if (!tag.startsWith(QLatin1Char('_')))
            visibleTags.append(QLatin1Char('#') + tag);
    const QString time = QStringLiteral("**") + memo.time + QStringLiteral("**");
    return visibleTags.isEmpty() ? time : time + QStringLiteral(" · ") + visibleTags.join(QLatin1Char(' '));
}

QString memoText(const Memo &memo)
{
    const QString text = TextKit::trimWhitespaceAndNewlines(memo.body);
    return text.isEmpty() ? QStringLiteral("（空）") : text;
}

} // namespace

QString render(int year, int month, const QList<MemoEntry> &entries)
{
    const QLocale posix = QLocale::c();
    const QLocale chinese(QLocale::Chinese, QLocale::China);
    QStringList lines{QStringLiteral("# %1 年 %2 月 Zavelo 记录").arg(year).arg(month)};
    QDate groupDay;
    for (const MemoEntry &entry : entries) {
        // An invalid date never matches, so the first entry gets a heading whatever its date.
        const bool sameDay = groupDay.isValid() && entry.date == groupDay;
        if (!sameDay) {
            groupDay = entry.date;
            lines << QString()
                  << QStringLiteral("## ") + posix.toString(entry.date, QStringLiteral("MM-dd")) + QLatin1Char(' ')
                    + chinese.toString(entry.date, QStringLiteral("ddd"));
        } else {
            lines << QString() << QStringLiteral("---");
        }
        lines << QString() << memoHeader(entry.memo) << QString() << memoText(entry.memo);
    }
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

QString saveTitle(int year, int month)
{
    return QStringLiteral("导出 %1 年 %2 月为 Markdown").arg(year).arg(month);
}

QString proposedFileName(int year, int month)
{
    // The month is padded to two digits: 2024 and 3 give "Zavelo_2024-03.md".
    return QStringLiteral("Zavelo_%1-%2.md").arg(year).arg(month, 2, 10, QLatin1Char('0'));
}

} // namespace MonthMarkdownExporter
