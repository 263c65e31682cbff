#include "Editor/TextViews/LiveMarkdownDocumentLayout.h"

#include <QFontMetricsF>
#include <QPaintDevice>
#include <QPainter>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextLayout>
#include <cmath>
#include <utility>

namespace {

// What a turn of the layout walks past at most, laid out or not.
constexpr int stepVisits = 20000;
// Characters from the CJK radicals on take a whole em; the rest about half of one.
constexpr char16_t firstWideCharacter = 0x2E80;
// A page without width: lines never break.
constexpr qreal unboundedWidth = 1e6;
constexpr qreal everything = 1e9;

} // namespace

LiveMarkdownDocumentLayout::LiveMarkdownDocumentLayout(QTextDocument *document) : QAbstractTextDocumentLayout(document)
{
    m_stepTimer.setSingleShot(true);
    m_stepTimer.setInterval(0);
    connect(&m_stepTimer, &QTimer::timeout, this, &LiveMarkdownDocumentLayout::layOutStep);
    m_reportTimer.setSingleShot(true);
    m_reportTimer.setInterval(0);
    connect(&m_reportTimer, &QTimer::timeout, this, &LiveMarkdownDocumentLayout::reportMoves);
}

qreal LiveMarkdownDocumentLayout::margin() const
{
    return document()->documentMargin();
}

qreal LiveMarkdownDocumentLayout::lineWidth() const
{
    const qreal page = document()->pageSize().width();
    return page > 0 ? qMax<qreal>(page - 2 * margin(), 1) : 0;
}

QSizeF LiveMarkdownDocumentLayout::documentSize() const
{
    return {qMax<qreal>(document()->pageSize().width(), 0), qreal(m_heights.total()) + 2 * margin()};
}

QRectF LiveMarkdownDocumentLayout::frameBoundingRect(QTextFrame *frame) const
{
    // Plain text: the root frame is the only one.
    return frame == document()->rootFrame() ? QRectF(QPointF(0, 0), documentSize()) : QRectF();
}

qreal LiveMarkdownDocumentLayout::topOf(int number) const
{
    return margin() + qreal(m_heights.offsetOf(number));
}

// ---- Keeping up with the document ------------------------------------------------------

void LiveMarkdownDocumentLayout::documentChanged(int from, int, int charsAdded)
{
    QTextDocument *doc = document();
    const int count = doc->blockCount();
    const QTextBlock first = doc->findBlock(from);
    // The block after the change changed too: it holds what followed the change's last line
    // break.
    QTextBlock last = doc->findBlock(from + charsAdded);
    if (!last.isValid())
        last = doc->lastBlock();
    const int newCount = last.blockNumber() - first.blockNumber() + 1;
    const int oldCount = newCount - (count - m_heights.count());
    const qreal width = lineWidth();
    const bool widthChanged = width != m_width;
    m_width = width;
    const QSizeF sizeBefore = documentSize();
    qreal changedTop = 0;
    qreal changedBottom = everything;
    if (!first.isValid() || widthChanged || newCount == count || oldCount < 1
        || first.blockNumber() + oldCount > m_heights.count()) {
        relayOutAll(widthChanged || count != m_heights.count());
    } else {
        const int number = first.blockNumber();
        relayOut(first, oldCount, newCount);
        changedTop = topOf(number);
        // Blocks that kept their number and height move nothing below them.
        if (oldCount == newCount)
            changedBottom = topOf(number + newCount);
    }
    if (documentSize() != sizeBefore) {
        m_reportedSize = documentSize();
        Q_EMIT documentSizeChanged(m_reportedSize);
    }
    Q_EMIT update(QRectF(0, changedTop, everything, changedBottom - changedTop));
    scheduleStep();
}

void LiveMarkdownDocumentLayout::relayOutAll(bool estimate)
{
    ++m_generation;
    const int count = document()->blockCount();
    // Fonts may have changed with the document's default font.
    if (estimate)
        m_fontEstimates.clear();
    // Without a page width, a line's length says nothing of its height: every block one line
    // until the width is known.
    const bool byText = estimate && m_width > 0;
    const QString text = byText ? document()->toRawText() : QString();
    QList<int> heights;
    heights.reserve(estimate ? count : 0);
    qsizetype at = 0;
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
        if (estimate) {
            const QStringView line = byText ? QStringView(text).mid(at, block.length() - 1) : QStringView();
            heights.append(estimatedHeight(block, line));
            at += block.length();
        }
        // Lines of another text or width: a cursor moving through the block must not take
        // them.
        block.clearLayout();
    }
    if (estimate)
        m_heights.assign(heights);
    // Stamps of earlier generations read as not laid out.
    m_laidOutAt.resize(count);
    m_unlaidCount = count;
    m_firstUnlaid = 0;
}

void LiveMarkdownDocumentLayout::relayOut(const QTextBlock &first, int oldCount, int newCount)
{
    const int number = first.blockNumber();
    for (int i = 0; i < oldCount; ++i)
        m_unlaidCount -= isLaidOut(number + i) ? 0 : 1;
    const int kept = qMin(oldCount, newCount);
    QList<int> heights;
    heights.reserve(newCount);
    QTextBlock block = first;
    for (int i = 0; i < newCount; ++i, block = block.next()) {
        heights.append(i < kept ? m_heights.height(number + i) : estimatedHeight(block, block.text()));
        // Its lines are of the text before the change: a cursor moving through it must not
        // take them.
        block.clearLayout();
    }
    m_heights.splice(number, oldCount, heights);
    m_laidOutAt.remove(number, oldCount);
    m_laidOutAt.insert(number, newCount, 0);
    m_unlaidCount += newCount;
    m_firstUnlaid = qMin(m_firstUnlaid, number);
}

const LiveMarkdownDocumentLayout::FontEstimate &LiveMarkdownDocumentLayout::fontEstimate(const QTextBlock &block)
{
    const int key = block.charFormatIndex();
    auto found = m_fontEstimates.constFind(key);
    if (found == m_fontEstimates.cend()) {
        const QFontMetricsF metrics(block.charFormat().font().resolve(document()->defaultFont()));
        FontEstimate estimate;
        estimate.wideAdvance = metrics.horizontalAdvance(QChar(0x4E2D));
        estimate.narrowAdvance = metrics.averageCharWidth();
        estimate.lineHeight = std::ceil(metrics.height());
        found = m_fontEstimates.insert(key, estimate);
    }
    return *found;
}

int LiveMarkdownDocumentLayout::estimatedHeight(const QTextBlock &block, QStringView text)
{
    const FontEstimate &font = fontEstimate(block);
    qreal advance = 0;
    for (const QChar c : text)
        advance += c.unicode() >= firstWideCharacter ? font.wideAdvance : font.narrowAdvance;
    const int lines = m_width > 0 ? qMax(1, int(std::ceil(advance / m_width))) : 1;
    return qMax(1, int(std::ceil(lines * block.blockFormat().lineHeight(font.lineHeight, 1))));
}

// ---- Laying blocks out -----------------------------------------------------------------

bool LiveMarkdownDocumentLayout::layOut(const QTextBlock &block, int number)
{
    QTextLayout *layout = block.layout();
    const QTextBlockFormat format = block.blockFormat();
    QTextOption option = document()->defaultTextOption();
    option.setTextDirection(block.textDirection());
    option.setTabs(format.tabPositions());
    if (format.hasProperty(QTextFormat::BlockAlignment))
        option.setAlignment(format.alignment());
    const qreal width = lineWidth();
    if (width <= 0)
        option.setWrapMode(QTextOption::ManualWrap);
    layout->setTextOption(option);
    const QPaintDevice *device = paintDevice();
    const qreal scaling = device ? device->logicalDpiY() / 96.0 : 1;
    // Lines as Qt's own layout places them: each as tall as its font, and the block's line
    // height around that.
    qreal y = 0;
    layout->beginLayout();
    for (QTextLine line = layout->createLine(); line.isValid(); line = layout->createLine()) {
        line.setLeadingIncluded(true);
        line.setLineWidth(width > 0 ? width : unboundedWidth);
        line.setPosition(QPointF(0, y));
        y += format.lineHeight(std::ceil(line.ascent() + line.descent() + line.leading()), scaling);
    }
    layout->endLayout();
    if (!isLaidOut(number)) {
        m_laidOutAt[number] = m_generation;
        --m_unlaidCount;
    }
    const int height = qMax(1, int(std::ceil(y)));
    const int before = m_heights.height(number);
    if (height == before)
        return false;
    const qreal top = topOf(number);
    m_heights.setHeight(number, height);
    if (top + before <= m_scrollTop) {
        m_scrollTop += height - before;
        m_scrollTopMoved = true;
    } else if (m_drawing) {
        m_movedWhileDrawing = true;
    } else {
        m_movedFrom = m_movedFrom < 0 ? top : qMin(m_movedFrom, top);
    }
    if (!m_reportTimer.isActive())
        m_reportTimer.start();
    return true;
}

void LiveMarkdownDocumentLayout::layOutWithScreenAbove(const QTextBlock &block, int number)
{
    layOut(block, number);
    qreal room = m_viewportHeight;
    int above = number - 1;
    for (QTextBlock previous = block.previous(); previous.isValid() && room > 0;
         previous = previous.previous(), --above) {
        if (!isLaidOut(above))
            layOut(previous, above);
        room -= m_heights.height(above);
    }
}

void LiveMarkdownDocumentLayout::scheduleStep()
{
    // A view not shown yet has no page size (Qt's text views start so): nothing is laid out
    // until it has one.
    if (m_unlaidCount > 0 && !document()->pageSize().isNull() && !m_stepTimer.isActive())
        m_stepTimer.start();
}

void LiveMarkdownDocumentLayout::layOutStep()
{
    if (m_unlaidCount <= 0)
        return;
    const bool fromTheStart = m_firstUnlaid == 0;
    int number = m_firstUnlaid;
    QTextBlock block = document()->findBlockByNumber(number);
    int firstLaid = -1;
    int laid = 0;
    for (int visited = 0; block.isValid() && m_unlaidCount > 0 && laid < stepLength && visited < stepVisits;
         block = block.next(), ++number, ++visited) {
        if (isLaidOut(number))
            continue;
        if (firstLaid < 0)
            firstLaid = number;
        layOut(block, number);
        laid += block.length();
    }
    m_firstUnlaid = number;
    if (!block.isValid()) {
        m_firstUnlaid = 0;
        // Walked from the first block to the last: what was counted as waiting is not.
        if (fromTheStart)
            m_unlaidCount = 0;
    }
    // Laid out with new formats, the blocks are drawn again where they show.
    if (firstLaid >= 0) {
        const qreal top = topOf(firstLaid);
        Q_EMIT update(QRectF(0, top, everything, topOf(number) - top));
    }
    reportMoves();
    scheduleStep();
}

void LiveMarkdownDocumentLayout::reportMoves()
{
    m_reportTimer.stop();
    if (documentSize() != m_reportedSize) {
        m_reportedSize = documentSize();
        Q_EMIT documentSizeChanged(m_reportedSize);
    }
    // After the size, which makes room for the new top.
    if (std::exchange(m_scrollTopMoved, false))
        Q_EMIT scrollTopMoved(m_scrollTop);
    if (m_movedFrom >= 0)
        Q_EMIT update(QRectF(0, m_movedFrom, everything, everything));
    m_movedFrom = -1;
}

// ---- Drawing and finding ---------------------------------------------------------------

void LiveMarkdownDocumentLayout::draw(QPainter *painter, const PaintContext &context)
{
    if (m_heights.count() == 0)
        return;
    const QRectF clip = context.clip.isValid() ? context.clip : QRectF(0, 0, everything, everything);
    int number = qMax(0, m_heights.rowAt(qint64(std::floor(clip.top() - margin()))));
    qreal top = topOf(number);
    const QPen pen = painter->pen();
    painter->setPen(context.palette.color(QPalette::Text));
    m_drawing = true;
    for (QTextBlock block = document()->findBlockByNumber(number); block.isValid() && top < clip.bottom();
         block = block.next(), ++number) {
        if (!isLaidOut(number))
            layOut(block, number);
        block.layout()->setPosition(QPointF(margin(), top));
        drawBlock(painter, context, block);
        top += m_heights.height(number);
    }
    m_drawing = false;
    painter->setPen(pen);
    // What was drawn stands where it belongs; below it, the blocks moved.
    if (std::exchange(m_movedWhileDrawing, false))
        m_movedFrom = m_movedFrom < 0 ? clip.bottom() : qMin(m_movedFrom, clip.bottom());
}

void LiveMarkdownDocumentLayout::drawBlock(QPainter *painter, const PaintContext &context,
                                           const QTextBlock &block) const
{
    QTextLayout *layout = block.layout();
    const int position = block.position();
    const int length = block.length();
    QList<QTextLayout::FormatRange> selections;
    for (const Selection &selection : context.selections) {
        const int start = selection.cursor.selectionStart() - position;
        const int end = selection.cursor.selectionEnd() - position;
        if (start < length && end > 0 && end > start)
            selections.append({start, end - start, selection.format});
    }
    layout->draw(painter, QPointF(), selections, context.clip);
    const int cursor = context.cursorPosition;
    if (cursor >= position && cursor < position + length)
        layout->drawCursor(painter, QPointF(), cursor - position, m_cursorWidth);
    else if (cursor < -1 && !layout->preeditAreaText().isEmpty())
        layout->drawCursor(painter, QPointF(), layout->preeditAreaPosition() - (cursor + 2), m_cursorWidth);
}

int LiveMarkdownDocumentLayout::hitTest(const QPointF &point, Qt::HitTestAccuracy accuracy) const
{
    if (m_heights.count() == 0)
        return -1;
    // Below the text is its end, as in Qt's own layout.
    if (point.y() >= topOf(m_heights.count()))
        return accuracy == Qt::ExactHit ? -1 : document()->characterCount() - 1;
    auto *self = const_cast<LiveMarkdownDocumentLayout *>(this);
    const int number = qMax(0, m_heights.rowAt(qint64(std::floor(point.y() - margin()))));
    const QTextBlock block = document()->findBlockByNumber(number);
    if (!isLaidOut(number))
        self->layOut(block, number);
    const QPointF local = point - QPointF(margin(), topOf(number));
    const QTextLayout *layout = block.layout();
    if (layout->lineCount() == 0)
        return block.position();
    // The last line starting above the point: the room between two lines belongs to the
    // upper one.
    QTextLine line = layout->lineAt(0);
    for (int i = 1; i < layout->lineCount() && layout->lineAt(i).y() <= local.y(); ++i)
        line = layout->lineAt(i);
    if (accuracy == Qt::ExactHit
        && (local.x() < line.x() || local.x() > line.x() + line.naturalTextWidth() || local.y() < line.y()
            || local.y() > line.y() + line.height()))
        return -1;
    const int position = block.position() + line.xToCursor(local.x());
    return qBound(0, position, document()->characterCount() - 1);
}

QRectF LiveMarkdownDocumentLayout::blockBoundingRect(const QTextBlock &block) const
{
    if (!block.isValid() || block.blockNumber() >= m_heights.count())
        return {};
    const int number = block.blockNumber();
    if (!isLaidOut(number))
        const_cast<LiveMarkdownDocumentLayout *>(this)->layOutWithScreenAbove(block, number);
    const qreal top = topOf(number);
    block.layout()->setPosition(QPointF(margin(), top));
    const qreal width = m_width > 0 ? m_width : block.layout()->boundingRect().width();
    return {margin(), top, width, qreal(m_heights.height(number))};
}
