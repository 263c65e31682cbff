#pragma once

#include "Core/Extensions/RowHeightTree.h"

#include <QAbstractTextDocumentLayout>
#include <QHash>
#include <QTextBlock>
#include <QTimer>

// The layout of an editor's plain text, which has every block in place from the moment it is
// in the document, however long the text: each block has a height, estimated from its text
// until the block is laid out and measured, and the heights live in a prefix-sum tree, so
// the scroll range, the caret and a jump to the end reach the whole text at once. Blocks are
// laid out where they are drawn, hit or asked for, and the rest a stretch per turn of the
// event loop. An edit or a restyle has its blocks laid out again; the height they had stands
// until then.
//
// Qt's own layout places a block only once everything above it is laid out, and lays out
// everything down to a block it is asked about in one go: the whole text, for a jump to its
// end.
class LiveMarkdownDocumentLayout : public QAbstractTextDocumentLayout {
    Q_OBJECT
    Q_PROPERTY(int cursorWidth READ cursorWidth WRITE setCursorWidth)

public:
    // At most about this many characters are laid out in one turn of the event loop.
    static constexpr int stepLength = 4000;

    explicit LiveMarkdownDocumentLayout(QTextDocument *document);

    void draw(QPainter *painter, const PaintContext &context) override;
    // Finding or placing a block lays it out, as in Qt's own layout.
    int hitTest(const QPointF &point, Qt::HitTestAccuracy accuracy) const override;
    QRectF blockBoundingRect(const QTextBlock &block) const override;
    int pageCount() const override { return 1; }
    QSizeF documentSize() const override;
    QRectF frameBoundingRect(QTextFrame *frame) const override;

    int cursorWidth() const { return m_cursorWidth; }
    void setCursorWidth(int width) { m_cursorWidth = width; }
    // How tall the view shows the text: a block asked for that is not laid out is laid out
    // with a screen of the blocks above it, where a scroll to it lands, so that drawing them
    // moves nothing.
    void setViewportHeight(qreal height) { m_viewportHeight = height; }
    // Every block is laid out at the current width and formats.
    bool isLaidOut() const { return m_unlaidCount == 0; }
    // Where the view's top is in the document. A block laid out wholly above it moves the
    // top along by as much as its height changed (scrollTopMoved), so that what the reader
    // sees stays where it is.
    void setScrollTop(int top) { m_scrollTop = top; }

Q_SIGNALS:
    void scrollTopMoved(int top);

protected:
    void documentChanged(int from, int charsRemoved, int charsAdded) override;

private:
    struct FontEstimate {
        qreal wideAdvance = 0;
        qreal narrowAdvance = 0;
        qreal lineHeight = 0;
    };

    // The width lines are broken at; none (0) when the document has no page width.
    qreal lineWidth() const;
    qreal margin() const;
    // A block's height from its text, `text`, without laying it out.
    int estimatedHeight(const QTextBlock &block, QStringView text);
    const FontEstimate &fontEstimate(const QTextBlock &block);
    // Every block anew: heights estimated again when `estimate`, else kept until laid out.
    void relayOutAll(bool estimate);
    // `oldCount` blocks from `first` are now `newCount` blocks: the leading ones keep their
    // heights until laid out, the others are estimated.
    void relayOut(const QTextBlock &first, int oldCount, int newCount);
    bool isLaidOut(int number) const { return m_laidOutAt.at(number) == m_generation; }
    // Lays the block out; true when its height changed, moving the blocks below it.
    bool layOut(const QTextBlock &block, int number);
    // The block, and above it a screen of blocks that are not laid out.
    void layOutWithScreenAbove(const QTextBlock &block, int number);
    qreal topOf(int number) const;
    // Lays out blocks not laid out yet, a stretch at a time.
    void layOutStep();
    void scheduleStep();
    // Tells the view what laying blocks out moved: the document's size, the scroll top, and
    // what is to be drawn again.
    void reportMoves();
    void drawBlock(QPainter *painter, const PaintContext &context, const QTextBlock &block) const;

    RowHeightTree m_heights;
    // The generation each block was laid out in; a block of an older one is laid out again.
    QList<quint32> m_laidOutAt;
    quint32 m_generation = 1;
    int m_unlaidCount = 0;
    // No block before this one waits to be laid out.
    int m_firstUnlaid = 0;
    qreal m_width = -1;
    qreal m_viewportHeight = 0;
    int m_cursorWidth = 1;
    QHash<int, FontEstimate> m_fontEstimates;
    int m_scrollTop = 0;
    bool m_scrollTopMoved = false;
    // Below this, blocks moved since the last report; none when negative.
    qreal m_movedFrom = -1;
    // Drawing: what moves is below what is being drawn.
    bool m_drawing = false;
    bool m_movedWhileDrawing = false;
    QSizeF m_reportedSize;
    QTimer m_stepTimer;
    // Moves made while drawing or answering, reported on the next turn.
    QTimer m_reportTimer;
};
