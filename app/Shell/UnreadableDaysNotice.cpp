/*
 * Scans for problem day folders on the executor and turns the result into one line of text. The
 * two scans run one after the other in the same task, and their lists come back together in
 * NoticedDays. The text is built from one part per non-empty list, and the signal is emitted only
 * when that leaves something to say.
 */
#include "Shell/UnreadableDaysNotice.h"

#include "Core/Extensions/DateKit.h"

#include <QStringList>

namespace {

struct NoticedDays {
    QList<QDate> unreadable;
    DayStore::UnchangeableDays unchangeable;
};

QString namedList(const QList<QDate> &days)
{
    QStringList named;
    for (const QDate &day : days.mid(0, UnreadableDaysNotice::namedDays))
        named.append(DateKit::dayText(day));
    QString list = named.join(QStringLiteral("、"));
    // Tested on the full list, not the shortened one: of 5 days three are named and the mark
    // follows, while exactly 3 days get no mark.
    if (days.size() > UnreadableDaysNotice::namedDays)
        list += QStringLiteral(" 等");
    return list;
}

} // namespace

UnreadableDaysNotice::UnreadableDaysNotice(DayStore store, QObject *parent, WorkExecutor &executor)
    : QObject(parent), m_store(std::move(store)), m_executor(executor)
{
}

void UnreadableDaysNotice::checkOnce()
{
    if (m_checked)
        return;
    // Set before the work is queued, so a second call during the scan starts no other.
    m_checked = true;
    Background::runThen(
        m_executor, this,
        [store = m_store] {
            // Works on the captured copy of the store, so the worker never reaches into this
            // object.
            return NoticedDays{store.listUnreadableDays(), store.listUnchangeableDays()};
        },
        [this](const NoticedDays &days) {
            const QString notice = text(days.unreadable, days.unchangeable.outsideRoot, days.unchangeable.withinRoot);
            if (!notice.isEmpty())
                Q_EMIT noticeReady(notice);
        });
}

QString UnreadableDaysNotice::text(const QList<QDate> &unreadable, const QList<QDate> &outsideRoot,
                                   const QList<QDate> &withinRoot)
{
    QStringList parts;
    if (!unreadable.isEmpty())
        parts.append(QStringLiteral("有 %1 个日期目录无法读取，其中的笔记没有显示：%2")
                         .arg(unreadable.size())
                         .arg(namedList(unreadable)));
    if (!outsideRoot.isEmpty())
        parts.append(QStringLiteral("有 %1 个日期目录链接到数据目录之外，其中的笔记只能查看：%2")
                         .arg(outsideRoot.size())
                         .arg(namedList(outsideRoot)));
    if (!withinRoot.isEmpty())
        parts.append(QStringLiteral("有 %1 个日期目录链接到数据目录中的另一位置，其中的笔记只能查看：%2")
                         .arg(withinRoot.size())
                         .arg(namedList(withinRoot)));
    // One line: the window's notice is a single line of text.
    return parts.join(QStringLiteral("；"));
}
