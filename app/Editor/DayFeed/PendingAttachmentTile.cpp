/*
 * Draws the tiles of pending attachments and the dashed tile that adds more. A picture tile starts
 * its read in the constructor and paints a placeholder until the result arrives and triggers a
 * repaint; other kinds paint a symbol and a name straight from the entry. Both tile classes share
 * the same size, overhang and rounded shape, so they line up in a row.
 */
#include "Editor/DayFeed/PendingAttachmentTile.h"

#include "Core/Concurrency/Background.h"
#include "DesignSystem/DSColors.h"
#include "DesignSystem/DSFonts.h"
#include "DesignSystem/DSIcons.h"
#include "DesignSystem/DSSpinner.h"
#include "Editor/DayFeed/AttachmentThumbnail.h"

#include <QPainter>
#include <QPainterPath>

namespace {

constexpr qreal cornerRadius = 8;

QPainterPath roundedTile(const QRectF &rect)
{
    QPainterPath path;
    path.addRoundedRect(rect, cornerRadius, cornerRadius);
    return path;
}

// The cross in a disc that removes a tile: the disc in the card colour, the cross over it.
class TileRemoveButton : public QAbstractButton {
public:
    explicit TileRemoveButton(QWidget *parent) : QAbstractButton(parent)
    {
        setFixedSize(22, 22);
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(DS::Colors::cardBackground());
        // Two in on each side makes the disc 18 across in the 22 wide button, so it stays behind
        // the symbol drawn over the full size.
        painter.drawEllipse(QRectF(rect()).adjusted(2, 2, -2, -2));
        const qreal ratio = devicePixelRatioF();
        painter.drawPixmap(rect(),
                           DS::Icons::tinted(QStringLiteral("xmark.circle.fill"), size(),
                                             DS::Colors::withOpacity(DS::Colors::primaryText(), 0.5), ratio));
    }
};

} // namespace

PendingAttachmentTile::PendingAttachmentTile(const PendingAttachmentEntry &entry, WorkExecutor &executor,
                                             QWidget *parent)
    : QWidget(parent), m_entry(entry), m_remove(new TileRemoveButton(this))
{
    setFixedSize(sizeHint());
    setToolTip(entry.displayName);
    // The widget is 100 wide, so the button lands at x = 78 and ends at 100, which is 8 past the
    // tile's right edge at 92.
    m_remove->move(width() - m_remove->width(), 0);
    const QString name = entry.storedName;
    connect(m_remove, &QAbstractButton::clicked, this, [this, name] { Q_EMIT removeRequested(name); });
    if (entry.kind == PendingAttachmentEntry::Kind::image) {
        m_spinner = new DSSpinner(12, this);
        const QPointF centre = tileRect().center();
        // Half the spinner's 12 is taken off the centre: (46, 54) puts its corner at (40, 48).
        m_spinner->move(qRound(centre.x()) - 6, qRound(centre.y()) - 6);
        loadThumbnail(executor);
    }
    // The spinner was created after the button and would stack above it, so the button is brought
    // back to the front.
    m_remove->raise();
}

QRectF PendingAttachmentTile::tileRect() const
{
    // Only the top is offset: the spare strip on the right comes from the widget being wider than
    // the tile.
    return QRectF(0, badgeOverhang, tileSize, tileSize);
}

void PendingAttachmentTile::loadThumbnail(WorkExecutor &executor)
{
    const QString path = m_entry.filePath;
    const qreal ratio = devicePixelRatioF();
    // The size is in device pixels, to stay sharp on dense screens: at a ratio of 2 the request is
    // for 184 by 184.
    const QSize pixels(qRound(tileSize * ratio), qRound(tileSize * ratio));
    // The reading function captures copies of the path and size and never touches the tile; the
    // members change only in the second function, which runs with the tile as its context.
    Background::runThen(
        executor, this, [path, pixels] { return AttachmentThumbnail::read(path, pixels); },
        [this, ratio](QImage image) {
            // A picture that is missing or does not decode keeps the placeholder with its
            // spinner: the tile still shows a picture on its way, never a blank.
            if (!image.isNull()) {
                delete m_spinner;
                // Cleared so that no pointer to the deleted spinner remains.
                m_spinner = nullptr;
                image.setDevicePixelRatio(ratio);
                m_thumbnail = std::move(image);
            }
            update();
            // Sent after a failed read too, so a listener must ask hasThumbnail() to tell the
            // outcomes apart.
            Q_EMIT thumbnailLoaded();
        });
}

void PendingAttachmentTile::paintEvent(QPaintEvent *)
{
    using namespace DS::Colors;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF tile = tileRect();
    const QPainterPath shape = roundedTile(tile);

    if (m_entry.kind == PendingAttachmentEntry::Kind::image) {
        if (m_thumbnail.isNull()) {
            painter.fillPath(shape, controlBackground());
        } else {
            // The clip rounds the picture's corners; restoring drops it, so the outline below is
            // stroked in full.
            painter.save();
            painter.setClipPath(shape);
            painter.drawImage(tile, m_thumbnail);
            painter.restore();
        }
        painter.setPen(QPen(withOpacity(border(), 0.7), 0.8));
        // Half the 0.8 pen on each side keeps the stroke inside the tile.
        painter.drawPath(roundedTile(tile.adjusted(0.4, 0.4, -0.4, -0.4)));
        return;
    }

    painter.fillPath(shape, cardBackground());
    painter.setPen(QPen(border(), 0.8));
    painter.drawPath(roundedTile(tile.adjusted(0.4, 0.4, -0.4, -0.4)));

    const QFont nameFont = DS::Fonts::ui(10);
    const QFontMetricsF metrics(nameFont);
    const qreal symbolSize = 18;
    const qreal block = symbolSize + 2 + metrics.height();
    const qreal top = tile.center().y() - block / 2;
    const QPixmap symbol =
        DS::Icons::tinted(m_entry.symbol, QSize(symbolSize, symbolSize), secondaryText(), devicePixelRatioF());
    painter.drawPixmap(QPointF(tile.center().x() - symbolSize / 2, top), symbol);
    painter.setFont(nameFont);
    painter.setPen(tertiaryText());
    const QRectF line(tile.left() + 6, top + symbolSize + 2, tile.width() - 12, metrics.height());
    // The line is 80 wide after 6 of margin on each side. A longer name is shortened in the
    // middle, which keeps its beginning and its extension readable.
    painter.drawText(line, Qt::AlignCenter, metrics.elidedText(m_entry.displayName, Qt::ElideMiddle, line.width()));
}

PendingAttachmentAddTile::PendingAttachmentAddTile(QWidget *parent) : QAbstractButton(parent)
{
    setFixedSize(sizeHint());
    setCursor(Qt::PointingHandCursor);
}

QSize PendingAttachmentAddTile::sizeHint() const
{
    // With no remove button there is no overhang on the right, but the height keeps it, giving 92
    // by 100, so the dashed square sits level with its neighbours.
    return {PendingAttachmentTile::tileSize, PendingAttachmentTile::tileSize + PendingAttachmentTile::badgeOverhang};
}

void PendingAttachmentAddTile::paintEvent(QPaintEvent *)
{
    using namespace DS::Colors;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Inset by half the 1.4 pen, as the dashes are centred on the path.
    const QRectF tile(0.7, PendingAttachmentTile::badgeOverhang + 0.7, PendingAttachmentTile::tileSize - 1.4,
                      PendingAttachmentTile::tileSize - 1.4);
    QPen dashed(withOpacity(tertiaryText(), 0.55), 1.4);
    // Qt measures dash patterns in pen widths, so dividing by 1.4 gives lengths of 6 and 4 in
    // widget units.
    dashed.setDashPattern({6 / 1.4, 4 / 1.4});
    painter.setPen(dashed);
    painter.drawPath(roundedTile(tile));
    const int symbolSize = 26;
    painter.drawPixmap(
        QPointF(tile.center().x() - symbolSize / 2.0, tile.center().y() - symbolSize / 2.0),
        DS::Icons::tinted(QStringLiteral("plus"), QSize(symbolSize, symbolSize), tertiaryText(), devicePixelRatioF()));
}
