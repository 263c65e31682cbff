#pragma once

#include "Core/Concurrency/Background.h"
#include "Core/Concurrency/WorkExecutor.h"
#include "Core/Storage/DayStore.h"

#include <QDate>
#include <QList>
#include <QObject>
#include <QString>

// The notice at start that names the day folders the application cannot fully use: those
// it cannot read (their memos show in no view, and a memo saved there would not either)
// and those that are links whose memos show, but nothing in them can be written, moved or
// removed: links out of the data folder, and links to a folder of it that is not the day's
// alone (DayStore::listUnchangeableDays()). The user hears of them once, when the window's
// content first shows, besides the health check's list. The folders are looked for on the
// worker pool; the answer comes back on this object's thread.
class UnreadableDaysNotice : public QObject {
    Q_OBJECT
public:
    // At most this many days are named per kind; the count covers the rest.
    static constexpr int namedDays = 3;

    explicit UnreadableDaysNotice(DayStore store, QObject *parent = nullptr,
                                  WorkExecutor &executor = Background::sharedExecutor());

    // Looks for the folders the first time it is called; later calls do nothing.
    void checkOnce();

    // One sentence per kind that has days, joined by "；", e.g. "有 2 个日期目录无法读取，
    // 其中的笔记没有显示：2024-03-05、2024-03-06"; the first `namedDays` days and "等" after
    // them when there are more. Empty when every list is.
    static QString text(const QList<QDate> &unreadable, const QList<QDate> &outsideRoot,
                        const QList<QDate> &withinRoot);

Q_SIGNALS:
    // Only when there is a folder to name.
    void noticeReady(const QString &text);

private:
    DayStore m_store;
    WorkExecutor &m_executor;
    bool m_checked = false;
};
