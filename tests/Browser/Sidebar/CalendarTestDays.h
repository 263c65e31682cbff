#pragma once

#include "Browser/EntryDateIndex.h"
#include "Browser/Sidebar/DayClock.h"
#include "support/ManualScheduler.h"
#include "support/StorageTestKit.h"
#include "support/TempRoot.h"

#include <QTest>

// A data root whose days with memos the test chooses, its date index, and a clock and
// scheduler the test moves.
class CalendarTestDays {
public:
    CalendarTestDays() : m_index(DayStore(DiskPaths(m_root.path()))) {}

    EntryDateIndex &index() { return m_index; }

    void addMemoOn(const QDate &day)
    {
        StorageTestKit::put(m_root, day, StorageTestKit::memo(1, QStringLiteral("x")));
        const QFuture<void> refresh = m_index.refresh();
        QTRY_VERIFY(refresh.isFinished());
    }

    void setNow(const QDateTime &now) { m_now = now; }
    ManualScheduler &scheduler() { return m_scheduler; }
    DayClock clock()
    {
        return {[this] { return m_now; }, m_scheduler.scheduler()};
    }

private:
    TempRoot m_root;
    EntryDateIndex m_index;
    QDateTime m_now = QDateTime(QDate(2026, 3, 18), QTime(15, 0));
    ManualScheduler m_scheduler;
};
