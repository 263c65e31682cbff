#pragma once

#include "Core/Feishu/FeishuLogEntry.h"

#include <QList>
#include <QObject>
#include <QString>
#include <functional>

class FeishuLogStore;
class WorkExecutor;

// What the message log page shows: the entries newest first, their count and time texts,
// and the clear action. It reloads when told to (the page coming on screen) and on every
// feishuLogChanged, which the notification centre delivers on the main thread. The log is
// read (and cleared) on the executor, never on the main thread; the newest reload wins.
class FeishuLogViewModel : public QObject {
    Q_OBJECT
public:
    using Clock = std::function<QDateTime()>;

    // `executor`: none is the process's worker pool.
    FeishuLogViewModel(FeishuLogStore &store, Clock clock, WorkExecutor *executor = nullptr, QObject *parent = nullptr);

    const QList<FeishuLogEntry> &entries() const { return m_entries; }
    qsizetype count() const { return m_entries.size(); }
    // "共 N 条"
    QString countText() const;
    // "HH:mm" for an entry of today, "yyyy-MM-dd HH:mm" otherwise (local time).
    QString timeText(const FeishuLogEntry &entry) const;

    void reload();
    // Empties the log and its file, then shows the empty log.
    void clear();

Q_SIGNALS:
    void entriesChanged();

private:
    // Runs `read` on the executor and shows what it returns, unless a newer read started.
    void show(std::function<QList<FeishuLogEntry>()> read);

    FeishuLogStore &m_store;
    Clock m_clock;
    WorkExecutor &m_executor;
    QList<FeishuLogEntry> m_entries;
    quint64 m_readGeneration = 0;
};
