/*
 * Draws and measures list rows from plain rectangles, keeping no state but a cache of line
 * heights. paint() picks a drawing function by row kind, and height() adds up the same steps that
 * paintEntry() draws, so a change to one needs the same change in the other or the text no longer
 * fits its card. Both wrap the preview through layoutPreview() and the tags through
 * wrappedHeight(). estimatedHeight() replaces the layout with a character count. The rectangle
 * helpers used for drawing are public too, so click targets and drawn marks can share one
 * calculation.
 */
#include "Browser/Trash/TrashRowPainter.h"

#include "DesignSystem/DSColors.h"
#include "DesignSystem/DSFonts.h"
#include "DesignSystem/DSIcons.h"
#include "DesignSystem/DSShadow.h"
#include "DesignSystem/DSShadowPicture.h"

#include <QFontMetrics>
#include <QHash>
#include <QPainter>
#include <QTextLayout>

#include <cmath>
#include <memory>

namespace {

// Empty space below a card, inside its row: cardRect() takes it off the bottom, and height() and
// estimatedHeight() add it back.
constexpr int entryGap = 8;
constexpr int lineSpacing = 4;
constexpr int maxPreviewLines = 3;
constexpr int selectAllHeight = 34;
constexpr int dayHeaderHeight = 40;

// The height of a row that is not an entry: it draws no texts of its own size.
std::optional<int> fixedHeight(TrashListModel::Row::Kind kind)
{
    switch (kind) {
    case TrashListModel::Row::Kind::selectAll: return selectAllHeight;
    case TrashListModel::Row::Kind::dayHeader: return dayHeaderHeight;
    case TrashListModel::Row::Kind::entry: break;
    }
    return std::nullopt;
}

// Where an entry's text column starts: on a 400 wide row at x 0 the card starts at 20, and 20 + 12
// + 13 + 12 gives 57.
int contentLeft(const QRect &card)
{
    return card.left() + TrashRowPainter::cardPadding + TrashRowPainter::markSize + 12;
}

// For that same row the card's right() is 379, so 379 - 12 - 57 leaves 310. On very narrow rows
// the result can fall below zero, which is why the callers apply a floor of 40.
int contentWidth(const QRect &card)
{
    return card.right() - TrashRowPainter::cardPadding - contentLeft(card);
}

// Measured once per size: the list estimates every row's height from these.
int lineHeight(qreal pointSize)
{
    static QHash<qreal, int> heights;
    const auto known = heights.constFind(pointSize);
    if (known != heights.constEnd())
        return *known;
    return *heights.insert(pointSize, QFontMetrics(DS::Fonts::ui(pointSize)).height());
}

// The preview's lines at `width`: at most three; whether text was left over.
struct PreviewLayout {
    std::unique_ptr<QTextLayout> layout;
    int lines = 0;
    bool truncated = false;
    int height = 0;
};

// Wraps the text at 13 points, the size paintPreview() also sets for the elided line. The layout
// is returned with its measures because drawing needs its lines, while height() reads only the
// height.
PreviewLayout layoutPreview(const QString &text, int width)
{
    PreviewLayout result;
    result.layout = std::make_unique<QTextLayout>(text, DS::Fonts::ui(13));
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    result.layout->setTextOption(option);
    result.layout->beginLayout();
    qreal y = 0;
    while (true) {
        QTextLine line = result.layout->createLine();
        if (!line.isValid())
            break;
        if (result.lines == maxPreviewLines) {
            result.truncated = true;
            break;
        }
        line.setLineWidth(width);
        line.setPosition(QPointF(0, y));
        y += line.height();
        ++result.lines;
    }
    result.layout->endLayout();
    result.height = int(std::ceil(y));
    return result;
}

// Uses the same flags paintEntry() draws the tags with, so both break at the same places; the
// 10000 only gives the text room to grow downwards.
int wrappedHeight(const QString &text, qreal pointSize, int width)
{
    return QFontMetrics(DS::Fonts::ui(pointSize))
        .boundingRect(QRect(0, 0, width, 10000), Qt::TextWrapAnywhere | Qt::TextWordWrap, text)
        .height();
}

void drawIcon(QPainter &painter, const QString &name, const QRect &rect, const QColor &color)
{
    painter.drawPixmap(rect, DS::Icons::tinted(name, rect.size(), color, painter.device()->devicePixelRatioF()));
}

} // namespace

namespace TrashRowPainter {
namespace {

void paintSelectAll(QPainter &painter, const QRect &rect, const TrashBrowserModel &browser)
{
    const bool all = browser.allListedSelected();
    const QRect icon = selectAllIconRect(rect);
    drawIcon(painter, all ? QStringLiteral("checkmark.circle.fill") : QStringLiteral("circle"), icon,
             all ? DS::Colors::accent() : DS::Colors::secondaryText());
    painter.setFont(DS::Fonts::ui(11));
    painter.setPen(DS::Colors::secondaryText());
    // Starts in the same column as the entries' text: on a row at x 0 the icon's right() is 44,
    // and 44 + 13 is the 57 of contentLeft().
    const QRect text(icon.right() + 13, rect.top(), rect.width() / 2, rect.height());
    painter.drawText(text, Qt::AlignLeft | Qt::AlignVCenter, all ? QStringLiteral("取消全选") : QStringLiteral("全选"));
}

void paintDayHeader(QPainter &painter, const QRect &rect, const TrashListModel::Row &row)
{
    const QRect line(rect.left() + sideMargin + 20, rect.bottom() - 4 - lineHeight(13) - 2,
                     rect.width() - 2 * (sideMargin + 20), lineHeight(13) + 4);
    painter.setFont(DS::Fonts::ui(13, QFont::Medium));
    painter.setPen(DS::Colors::secondaryText());
    // Measured while the label's own 13 point font is still set; after the change to 11 points the
    // width would come out too small and the count would run into the label.
    const int labelWidth = painter.fontMetrics().horizontalAdvance(row.dayLabel);
    painter.drawText(line, Qt::AlignLeft | Qt::AlignVCenter, row.dayLabel);
    painter.setFont(DS::Fonts::ui(11));
    painter.setPen(DS::Colors::tertiaryText());
    painter.drawText(line.adjusted(labelWidth + 8, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
                     QStringLiteral("%1 条").arg(row.dayCount));
    painter.setPen(DS::Colors::accent());
    painter.drawText(daySelectRect(rect), Qt::AlignCenter, QStringLiteral("全选"));
}

// Draws the preview in at most three lines from `top`; returns its height.
int paintPreview(QPainter &painter, const TrashListModel::Row &row, int left, int top, int width)
{
    PreviewLayout preview = layoutPreview(row.preview, width);
    QList<QTextLayout::FormatRange> formats;
    if (row.hit) {
        QTextLayout::FormatRange mark;
        mark.start = int(row.hit->start);
        mark.length = int(row.hit->length);
        mark.format.setBackground(DS::Colors::withOpacity(DS::Colors::accent(), 0.2));
        formats.append(mark);
    }
    painter.setPen(DS::Colors::primaryText());
    if (!preview.truncated) {
        preview.layout->draw(&painter, QPointF(left, top), formats);
        return preview.height;
    }
    // Three lines at most: the last one shown is cut with an ellipsis.
    const QTextLine last = preview.layout->lineAt(preview.lines - 1);
    // Ends at the top of the last shown line, so the clip keeps the layout's own version of that
    // line from showing beneath the elided one.
    const QRectF firstLines(left, top, width, last.y());
    painter.save();
    painter.setClipRect(firstLines);
    preview.layout->draw(&painter, QPointF(left, top), formats);
    painter.restore();
    painter.setFont(DS::Fonts::ui(13));
    // Takes everything from that line's first character on, not just the line itself: the surplus
    // is what makes elidedText() cut and add the ellipsis.
    const QString rest = row.preview.mid(last.textStart());
    const QString elided = painter.fontMetrics().elidedText(rest, Qt::ElideRight, width);
    painter.drawText(QRectF(left, top + last.y(), width, last.height()), Qt::AlignLeft | Qt::AlignVCenter, elided);
    return preview.height;
}

// Draws from back to front: shadow, card, hover tint, mark, then the texts, with top moving down
// by each block's height. row.entry is dereferenced without a check, so the row must carry one.
void paintEntry(QPainter &painter, const QRect &rect, const TrashListModel::Row &row, const TrashBrowserModel &browser,
                qreal hover)
{
    const bool selected = browser.isSelected(row.entry->id());
    const QRect card = cardRect(rect);
    // The shadow has two looks and switches halfway, while the tint below grows steadily: at hover
    // 0.5 the hover shadow is already in use and the tint has an opacity of 0.04.
    DS::ShadowPicture::paint(painter, hover >= 0.5 ? DS::Shadow::cardHover() : DS::Shadow::card(), card, cornerRadius,
                             painter.device()->devicePixelRatioF());
    painter.setPen(Qt::NoPen);
    painter.setBrush(DS::Colors::cardBackground());
    painter.drawRoundedRect(card, cornerRadius, cornerRadius);
    if (hover > 0) {
        painter.setBrush(DS::Colors::withOpacity(DS::Colors::accent(), 0.08 * hover));
        painter.drawRoundedRect(card, cornerRadius, cornerRadius);
    }

    drawIcon(painter, selected ? QStringLiteral("checkmark.circle.fill") : QStringLiteral("circle"), markRect(rect),
             selected ? DS::Colors::accent() : DS::Colors::secondaryText());

    const int left = contentLeft(card);
    // The same floor as in height(); a different one could wrap the preview and tags into another
    // number of lines than was measured.
    const int width = std::max(40, contentWidth(card));
    int top = card.top() + cardPadding;

    painter.setFont(DS::Fonts::ui(11));
    painter.setPen(DS::Colors::secondaryText());
    const int dayWidth = painter.fontMetrics().horizontalAdvance(row.dayText);
    painter.drawText(QRect(left, top, dayWidth + 2, lineHeight(11)), Qt::AlignLeft | Qt::AlignVCenter, row.dayText);
    painter.setPen(DS::Colors::tertiaryText());
    painter.drawText(QRect(left + dayWidth + 6, top, width / 2, lineHeight(11)), Qt::AlignLeft | Qt::AlignVCenter,
                     row.entry->memo.time);
    top += lineHeight(11) + lineSpacing;

    if (row.preview.isEmpty()) {
        painter.setFont(DS::Fonts::ui(13));
        painter.setPen(DS::Colors::tertiaryText());
        painter.drawText(QRect(left, top, width, lineHeight(13)), Qt::AlignLeft | Qt::AlignVCenter,
                         QStringLiteral("（空笔记）"));
        top += lineHeight(13);
    } else {
        top += paintPreview(painter, row, left, top, width);
    }

    if (!row.tagLine.isEmpty()) {
        top += lineSpacing;
        painter.setFont(DS::Fonts::ui(10));
        painter.setPen(DS::Colors::accent());
        const int height = wrappedHeight(row.tagLine, 10, width);
        painter.drawText(QRect(left, top, width, height), Qt::TextWrapAnywhere | Qt::TextWordWrap, row.tagLine);
        top += height;
    }
    if (row.attachmentCount > 0) {
        top += lineSpacing;
        const int height = lineHeight(10);
        drawIcon(painter, QStringLiteral("paperclip"), QRect(left, top + (height - 10) / 2, 10, 10),
                 DS::Colors::tertiaryText());
        painter.setFont(DS::Fonts::ui(10));
        painter.setPen(DS::Colors::tertiaryText());
        painter.drawText(QRect(left + 14, top, width - 14, height), Qt::AlignLeft | Qt::AlignVCenter,
                         QStringLiteral("%1 个附件").arg(row.attachmentCount));
    }
}

} // namespace

QRect cardRect(const QRect &row)
{
    return row.adjusted(sideMargin, 0, -sideMargin, -entryGap);
}

QRect markRect(const QRect &row)
{
    const QRect card = cardRect(row);
    // Centred on the first text line: with a line height of 15 and a mark of 13 the offset is 1.
    const int top = card.top() + cardPadding + (lineHeight(11) - markSize) / 2;
    return QRect(card.left() + cardPadding, top, markSize, markSize);
}

QRect hoverButtonsRect(const QRect &row, QSize buttons)
{
    const QRect card = cardRect(row);
    // Buttons taller than the line give a negative offset and reach above it: for 22 against a
    // line of 15, -7 / 2 is -3, so they start 9 below the card's top.
    const int top = card.top() + cardPadding + (lineHeight(11) - buttons.height()) / 2;
    return QRect(QPoint(card.right() - cardPadding - buttons.width() + 1, top), buttons);
}

QRect selectAllIconRect(const QRect &row)
{
    return QRect(row.left() + sideMargin + cardPadding, row.center().y() - markSize / 2, markSize, markSize);
}

QRect daySelectRect(const QRect &row)
{
    const int width = QFontMetrics(DS::Fonts::ui(11)).horizontalAdvance(QStringLiteral("全选")) + 8;
    const int height = lineHeight(11) + 4;
    return QRect(row.right() - sideMargin - 20 - width + 1, row.bottom() - 4 - height - 2, width, height);
}

int height(const TrashListModel::Row &row, int width)
{
    if (const std::optional<int> fixed = fixedHeight(row.kind))
        return *fixed;
    const QRect card = cardRect(QRect(0, 0, width, 1000));
    const int textWidth = std::max(40, contentWidth(card));
    int total = cardPadding + lineHeight(11) + lineSpacing;
    total += row.preview.isEmpty() ? lineHeight(13) : layoutPreview(row.preview, textWidth).height;
    if (!row.tagLine.isEmpty())
        total += lineSpacing + wrappedHeight(row.tagLine, 10, textWidth);
    if (row.attachmentCount > 0)
        total += lineSpacing + lineHeight(10);
    return total + cardPadding + entryGap;
}

int estimatedHeight(const TrashListModel::ListedRow &row, int)
{
    if (const std::optional<int> fixed = fixedHeight(row.kind))
        return *fixed;
    // About one line of preview per 40 characters, three at most.
    const Memo &memo = row.entry->memo;
    // Rounds up to whole lines: 41 characters give 80 / 40 = 2, 200 give 5 cut to 3, and an empty
    // body gives 0 raised to 1.
    const int previewLines = int(std::clamp<qsizetype>((memo.body.size() + 39) / 40, 1, maxPreviewLines));
    int total = cardPadding + lineHeight(11) + lineSpacing + previewLines * lineHeight(13);
    if (!memo.tags.isEmpty())
        total += lineSpacing + lineHeight(10);
    if (!memo.attachments().isEmpty())
        total += lineSpacing + lineHeight(10);
    return total + cardPadding + entryGap;
}

void paint(QPainter &painter, const QRect &rect, const TrashListModel::Row &row, const TrashBrowserModel &browser,
           qreal hover)
{
    // Pens, fonts, brushes and the render hint set from here on are undone by the matching
    // restore(), so the caller gets the painter back as it was.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    switch (row.kind) {
    case TrashListModel::Row::Kind::selectAll: paintSelectAll(painter, rect, browser); break;
    case TrashListModel::Row::Kind::dayHeader: paintDayHeader(painter, rect, row); break;
    case TrashListModel::Row::Kind::entry: paintEntry(painter, rect, row, browser, hover); break;
    }
    painter.restore();
}

} // namespace TrashRowPainter
