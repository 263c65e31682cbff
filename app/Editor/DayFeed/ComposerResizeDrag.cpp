/*
 * Works out the heights of one drag from a start height and a vertical distance. begin() sets the
 * start, moveTo() replaces the whole distance instead of adding to it, and end() returns the
 * clamped height.
 */
#include "Editor/DayFeed/ComposerResizeDrag.h"

#include <algorithm>
#include <cmath>

ComposerResizeDrag::ComposerResizeDrag(qreal containerHeight, qreal lineHeight)
    : m_containerHeight(containerHeight), m_lineHeight(lineHeight)
{
}

qreal ComposerResizeDrag::lineHeightFor(qreal bodyFontSize)
{
    return std::max<qreal>(bodyFontSize + 10, 24);
}

qreal ComposerResizeDrag::upperLimit() const
{
    // The second term keeps this above the lower limit, as std::clamp() in end() requires: a
    // container of 100 gives max(80, 116) = 116.
    return std::max(m_containerHeight * 0.8, minHeight + 40);
}

void ComposerResizeDrag::begin(qreal startHeight)
{
    m_startHeight = startHeight;
    m_translation = 0;
    m_dragging = true;
}

void ComposerResizeDrag::moveTo(qreal translation)
{
    m_translation = translation;
}

qreal ComposerResizeDrag::end(qreal translation)
{
    m_translation = translation;
    const qreal kept = std::clamp(proposedHeight(), lowerLimit(), upperLimit());
    m_dragging = false;
    m_translation = 0;
    return kept;
}

qreal ComposerResizeDrag::draggingHeight() const
{
    // From 100, a pointer 40 higher proposes 60, which is 16 under the limit of 76, so the line
    // shows 76 - 16 * 0.3 = 71.2.
    const qreal proposed = proposedHeight();
    if (proposed < lowerLimit())
        return lowerLimit() - (lowerLimit() - proposed) * boundaryDamping;
    if (proposed > upperLimit())
        return upperLimit() + (proposed - upperLimit()) * boundaryDamping;
    return proposed;
}

bool ComposerResizeDrag::isAtBoundary() const
{
    return m_dragging && (proposedHeight() < lowerLimit() || proposedHeight() > upperLimit());
}

int ComposerResizeDrag::previewLineCount() const
{
    const qreal text = std::max<qreal>(draggingHeight() - 28, 0);
    // The inner floor of 1 prevents a division by zero.
    return std::max(1, static_cast<int>(std::trunc(text / std::max<qreal>(m_lineHeight, 1))));
}

QString ComposerResizeDrag::badgeText() const
{
    if (proposedHeight() < lowerLimit())
        return QStringLiteral("最小");
    if (proposedHeight() > upperLimit())
        return QStringLiteral("最大");
    return QStringLiteral("约 %1 行").arg(previewLineCount());
}
