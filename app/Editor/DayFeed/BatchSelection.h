#pragma once

#include "Core/Storage/Search/MemoEntry.h"

#include <QList>
#include <QObject>
#include <QSet>
#include <QString>

class FeedRowIndex;

// Batch selection of the feed: whether it is on and the rows picked, by row identity. A
// pick may outlive its row (the timeline changed, or paging hides it); it is kept but never
// counted, offered for confirmation or acted on, so the number shown is the number acted on.
// Selecting all takes the identities the feed's row index already holds and the count is
// kept until the selection or the index changes: neither walks the rows again. Main thread
// only.
class BatchSelection : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    bool isSelecting() const { return m_selecting; }
    void begin();
    // Ends selection and forgets every pick.
    void exit();

    bool isSelected(qint64 rowIdentity) const { return m_picked.contains(rowIdentity); }
    bool isSelected(const QString &rowKey) const;
    // Picks the row of the key, or drops it when picked.
    void toggle(const QString &rowKey);
    qsizetype keyCount() const { return m_picked.size(); }

    // The picks whose memos are displayed.
    int displayedCount(const FeedRowIndex &displayed) const;
    // Every displayed memo is picked (and there is one).
    bool isAllSelected(const FeedRowIndex &displayed) const;
    // Picks exactly the displayed memos, or clears the selection when all are picked.
    void toggleSelectAll(const FeedRowIndex &displayed);
    // The picked memos that are displayed, in display order.
    QList<MemoEntry> collect(const QList<MemoEntry> &rows, const FeedRowIndex &displayed) const;

Q_SIGNALS:
    void changed();

private:
    void picksChanged();

    bool m_selecting = false;
    QSet<qint64> m_picked;
    // displayedCount() of the picks as they are, for one state of one row index.
    struct CountCache {
        const FeedRowIndex *index = nullptr;
        quint64 indexRevision = 0;
        int count = -1;
    };
    mutable CountCache m_count;
};
