/*
 * Puts an already computed overview into words, with one of two endings.
 */
#include "Browser/MonthOverview/MonthSummarySentence.h"

#include <QStringList>

namespace MonthSummarySentence {

QString compose(const MonthOverview &overview)
{
    const QString counts = QStringLiteral("%1 天、%2 条笔记，").arg(overview.totalDays).arg(overview.totalMemos);
    if (overview.threads.isEmpty())
        return counts + QStringLiteral("没有形成连续标签脉络。");
    QStringList tags;
    // first() must not ask for more than the list holds: two threads give two tags, five give
    // three.
    for (const TagThread &thread : overview.threads.first(std::min<qsizetype>(3, overview.threads.size())))
        tags.append(thread.tag);
    return counts + QStringLiteral("主要围绕：") + tags.join(u'、') + u'。';
}

} // namespace MonthSummarySentence
