#pragma once

#include "Editor/DayFeed/PendingAttachmentEntry.h"

#include <QList>
#include <QScrollArea>

class PendingAttachmentAddTile;
class PendingAttachmentTile;
class QHBoxLayout;
class WorkExecutor;

// The row of pending attachments under the composer's editor, in the order they were
// added, then the add tile; scrolls sideways without scroll bars. A tile that stays keeps
// its thumbnail when the list changes.
class PendingAttachmentsBar : public QScrollArea {
    Q_OBJECT
public:
    explicit PendingAttachmentsBar(WorkExecutor &executor, QWidget *parent = nullptr);

    void setEntries(const QList<PendingAttachmentEntry> &entries);
    QList<PendingAttachmentTile *> tiles() const { return m_tiles; }
    PendingAttachmentTile *tile(const QString &storedName) const;
    PendingAttachmentAddTile *addTile() const { return m_addTile; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return {0, sizeHint().height()}; }

Q_SIGNALS:
    void removeRequested(const QString &storedName);
    void addRequested();

protected:
    void wheelEvent(QWheelEvent *event) override;

private:
    WorkExecutor &m_executor;
    QHBoxLayout *m_row;
    QList<PendingAttachmentTile *> m_tiles;
    PendingAttachmentAddTile *m_addTile;
};
