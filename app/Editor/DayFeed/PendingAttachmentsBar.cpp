#include "Editor/DayFeed/PendingAttachmentsBar.h"

#include "DesignSystem/DSFocusKeeper.h"
#include "Editor/DayFeed/PendingAttachmentTile.h"

#include <QHBoxLayout>

namespace {

// 14 between tiles; the remove buttons stand over that gap by their overhang.
constexpr int tileSpacing = 14 - PendingAttachmentTile::badgeOverhang;
constexpr int verticalPadding = 10;

} // namespace

PendingAttachmentsBar::PendingAttachmentsBar(WorkExecutor &executor, QWidget *parent)
    : SidewaysScrollArea(new QWidget, parent), m_executor(executor)
{
    // The composer stands outside the memo list: a plain wheel has nothing else to scroll.
    setPlainWheelScrollsSideways(true);
    // The composer's background shows through.
    QPalette clear = palette();
    clear.setColor(QPalette::Window, Qt::transparent);
    clear.setColor(QPalette::Base, Qt::transparent);
    setPalette(clear);

    QWidget *content = widget();
    content->setPalette(clear);
    m_row = new QHBoxLayout(content);
    m_row->setContentsMargins(0, verticalPadding - PendingAttachmentTile::badgeOverhang, 10, verticalPadding);
    m_row->setSpacing(tileSpacing);
    m_addTile = new PendingAttachmentAddTile(content);
    m_row->addWidget(m_addTile, 0, Qt::AlignBottom);
    connect(m_addTile, &QAbstractButton::clicked, this, &PendingAttachmentsBar::addRequested);
    content->adjustSize();
}

PendingAttachmentTile *PendingAttachmentsBar::tile(const QString &storedName) const
{
    for (PendingAttachmentTile *tile : m_tiles)
        if (tile->entry().storedName == storedName)
            return tile;
    return nullptr;
}

void PendingAttachmentsBar::setEntries(const QList<PendingAttachmentEntry> &entries)
{
    QList<PendingAttachmentTile *> kept;
    for (const PendingAttachmentEntry &entry : entries) {
        PendingAttachmentTile *existing = nullptr;
        for (PendingAttachmentTile *tile : std::as_const(m_tiles))
            if (tile->entry() == entry && !kept.contains(tile))
                existing = tile;
        if (!existing) {
            existing = new PendingAttachmentTile(entry, m_executor, widget());
            connect(existing, &PendingAttachmentTile::removeRequested, this, &PendingAttachmentsBar::removeRequested);
        }
        kept.append(existing);
    }
    for (PendingAttachmentTile *tile : std::as_const(m_tiles)) {
        if (kept.contains(tile))
            continue;
        // Its remove button may hold the focus: it stays in the tile's place, where deleting
        // the tile would drop it and the window's next activation hand it to its first field.
        DSFocusKeeper::setVisible(*tile, false);
        delete tile;
    }
    m_tiles = kept;
    for (int index = 0; index < m_tiles.size(); ++index) {
        m_row->insertWidget(index, m_tiles[index], 0, Qt::AlignBottom);
        m_tiles[index]->show();
    }
    widget()->adjustSize();
}
