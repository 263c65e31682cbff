#pragma once

#include <QString>
#include <QtGlobal>

// One drag of the line between composer and feed: where the new bottom edge would be,
// damped past the limits so the user feels them, what the badge says, and the height the
// drag commits. Pure value; the divider widget feeds it pointer moves.
class ComposerResizeDrag {
public:
    static constexpr qreal minHeight = 76;
    static constexpr qreal boundaryDamping = 0.3;

    // `containerHeight` is the height of composer and feed together.
    ComposerResizeDrag(qreal containerHeight, qreal lineHeight);

    // The height of one line of body text at that font size.
    static qreal lineHeightFor(qreal bodyFontSize);

    qreal lowerLimit() const { return minHeight; }
    qreal upperLimit() const;

    void begin(qreal startHeight);
    // Vertical distance since the start, downwards positive.
    void moveTo(qreal translation);
    // The height to keep, clamped into the limits without damping.
    qreal end(qreal translation);

    bool isDragging() const { return m_dragging; }
    qreal startHeight() const { return m_startHeight; }
    // The undamped height under the pointer.
    qreal proposedHeight() const { return m_startHeight + m_translation; }
    // The height the preview line shows.
    qreal draggingHeight() const;
    bool isAtBoundary() const;
    int previewLineCount() const;
    // "最小", "最大" or "约 N 行".
    QString badgeText() const;

private:
    qreal m_containerHeight;
    qreal m_lineHeight;
    qreal m_startHeight = 0;
    qreal m_translation = 0;
    bool m_dragging = false;
};
