#include "Shell/UnreadableDaysNotice.h"

#include "Core/Extensions/DateKit.h"

#include <QStringList>

UnreadableDaysNotice::UnreadableDaysNotice(DayStore store, QObject *parent, WorkExecutor &executor)
    : QObject(parent), m_store(std::move(store)), m_executor(executor)
{
}

void UnreadableDaysNotice::checkOnce()
{
    if (m_checked)
        return;
    m_checked = true;
    Background::runThen(
        m_executor, this, [store = m_store] { return store.listUnreadableDays(); },
        [this](const QList<QDate> &days) {
            if (!days.isEmpty())
                Q_EMIT noticeReady(text(days));
        });
}

QString UnreadableDaysNotice::text(const QList<QDate> &days)
{
    QStringList named;
    for (const QDate &day : days.mid(0, namedDays))
        named.append(DateKit::dayText(day));
    QString list = named.join(QStringLiteral("、"));
    if (days.size() > namedDays)
        list += QStringLiteral(" 等");
    return QStringLiteral("有 %1 个日期目录无法读取，其中的笔记没有显示：%2").arg(days.size()).arg(list);
}
