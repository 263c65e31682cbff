#pragma once

#include "Core/Feishu/FeishuLogEntry.h"

#include <QList>
#include <QObject>
#include <QString>
#include <functional>

class FeishuLogStore;

// What the message log page shows: the entries newest first, their count and time texts,
// and the clear action. It reloads when told to (the page coming on screen) and on every
// feishuLogChanged, which the notification centre delivers on the main thread.
class FeishuLogViewModel : public QObject {
    Q_OBJECT
public:
    using Clock = std::function<QDateTime()>;

    FeishuLogViewModel(FeishuLogStore &store, Clock clock, QObject *parent = nullptr);

    const QList<FeishuLogEntry> &entries() const { return m_entries; }
    qsizetype count() const { return m_entries.size(); }
    // "共 N 条"
    QString countText() const;
    // "HH:mm" for an entry of today, "yyyy-MM-dd HH:mm" otherwise (local time).
    QString timeText(const FeishuLogEntry &entry) const;

    void reload();
    // Empties the log and its file, then reloads.
    void clear();

Q_SIGNALS:
    void entriesChanged();

private:
    FeishuLogStore &m_store;
    Clock m_clock;
    QList<FeishuLogEntry> m_entries;
};
