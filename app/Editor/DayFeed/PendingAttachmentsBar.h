#pragma once

#include "Editor/DayFeed/PendingAttachmentEntry.h"
#include "Editor/MarkdownViews/SidewaysScrollArea.h"

#include <QList>

class PendingAttachmentAddTile;
class PendingAttachmentTile;
class QHBoxLayout;
class WorkExecutor;

// The row of pending attachments under the composer's editor, in the order they were
// added, then the add tile; scrolls sideways, with a bar below while the tiles overflow. A
// tile that stays keeps its thumbnail when the list changes.
class PendingAttachmentsBar : public SidewaysScrollArea {
    Q_OBJECT
public:
    explicit PendingAttachmentsBar(WorkExecutor &executor, QWidget *parent = nullptr);

    void setEntries(const QList<PendingAttachmentEntry> &entries);
    QList<PendingAttachmentTile *> tiles() const { return m_tiles; }
    PendingAttachmentTile *tile(const QString &storedName) const;
    PendingAttachmentAddTile *addTile() const { return m_addTile; }

Q_SIGNALS:
    void removeRequested(const QString &storedName);
    void addRequested();

private:
    WorkExecutor &m_executor;
    QHBoxLayout *m_row;
    QList<PendingAttachmentTile *> m_tiles;
    PendingAttachmentAddTile *m_addTile;
};
