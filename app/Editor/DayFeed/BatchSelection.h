#pragma once

#include "Core/Storage/Search/MemoEntry.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>

class FeedRowIndex;

// Batch selection of the feed: whether it is on and the row keys picked. A key may outlive
// its row (the timeline changed, or paging hides it); such a key is kept but never counted,
// offered for confirmation or acted on, so the number shown is the number acted on.
// Main thread only.
class BatchSelection : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    bool isSelecting() const { return m_selecting; }
    void begin();
    // Ends selection and forgets every key.
    void exit();

    bool isSelected(const QString &rowKey) const { return m_keys.contains(rowKey); }
    // Picks the key, or drops it when picked.
    void toggle(const QString &rowKey);
    qsizetype keyCount() const { return m_keys.size(); }

    // The picked keys whose memos are displayed.
    int displayedCount(const FeedRowIndex &displayed) const;
    // Every displayed memo is picked (and there is one).
    bool isAllSelected(const FeedRowIndex &displayed) const;
    // Picks exactly the displayed memos, or clears the selection when all are picked.
    void toggleSelectAll(const QList<MemoEntry> &rows, const FeedRowIndex &displayed);
    // The picked memos that are displayed, in display order.
    QList<MemoEntry> collect(const QList<MemoEntry> &rows, const FeedRowIndex &displayed) const;

Q_SIGNALS:
    void changed();

private:
    QList<int> displayedRows(const FeedRowIndex &displayed) const;

    bool m_selecting = false;
    // Row key to row identity.
    QHash<QString, qint64> m_keys;
};
