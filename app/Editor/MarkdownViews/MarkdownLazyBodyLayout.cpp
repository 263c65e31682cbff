/*
 * Gives every block a height guessed from character and line-break counts, then swaps in the
 * measured one when layOut() reaches the block. setWidth() has to come first, since it fills the
 * height tree that layOut(), blockAt() and top() read. The tree holds whole pixels per block, with
 * the space above and the gap below included. Boxes can be dropped at any time without touching
 * those heights.
 */
#include "Editor/MarkdownViews/MarkdownLazyBodyLayout.h"

#include "DesignSystem/DSFonts.h"
#include "Editor/MarkdownViews/MarkdownBlockSpacing.h"

#include <QFontMetricsF>
#include <cmath>
#include <limits>

namespace {
// Room a text block takes beyond its lines (the code and quote boxes' padding).
constexpr double boxPadding = 28;
constexpr double tableRowHeight = 32;
constexpr double bodyLineSpacing = 9;
} // namespace

MarkdownLazyBodyLayout::MarkdownLazyBodyLayout(QList<MarkdownBlock> blocks, const MarkdownRenderOptions &options)
    : m_blocks(std::move(blocks)), m_options(options)
{
    m_spaceAbove.reserve(m_blocks.size());
    m_gapBelow.reserve(m_blocks.size());
    m_lengths.reserve(m_blocks.size());
    m_lineBreaks.reserve(m_blocks.size());
    for (qsizetype i = 0; i < m_blocks.size(); ++i) {
        m_lengths.append(int(std::min<qsizetype>(m_blocks.at(i).text.size(), std::numeric_limits<int>::max())));
        m_lineBreaks.append(int(m_blocks.at(i).text.count(u'\n')));
        m_spaceAbove.append(MarkdownBlockSpacing::spaceAbove(m_blocks.at(i)));
        // The gap depends on the following block too; the last block passes null for it.
        m_gapBelow.append(
            MarkdownBlockSpacing::gapBelow(m_blocks.at(i), i + 1 < m_blocks.size() ? &m_blocks.at(i + 1) : nullptr));
    }
}

MarkdownLazyBodyLayout::Estimate MarkdownLazyBodyLayout::estimateAt(double width) const
{
    // About 0.8 em a character (between Latin and CJK text) and the body's line height.
    const QFontMetricsF metrics(DS::Fonts::reading(m_options.baseFontSize));
    // With a font height of 20 and a width of 320 this gives 320 / 16 = 20 characters a line. The
    // lower bound of 1 keeps the division in estimatedHeight() finite for a zero or negative
    // width.
    return {metrics.lineSpacing() + bodyLineSpacing, std::max(1.0, width / (0.8 * metrics.height()))};
}

double MarkdownLazyBodyLayout::estimatedHeight(int index, const Estimate &estimate) const
{
    const MarkdownBlock &shown = m_blocks.at(index);
    double padding = 0;
    switch (shown.kind) {
    // The added row is the header: three body rows give 4 * 32 = 128.
    case MarkdownBlock::Kind::Table: return tableRowHeight * double(shown.table.rows.size() + 1);
    case MarkdownBlock::Kind::CodeBlock:
    case MarkdownBlock::Kind::Mermaid:
    case MarkdownBlock::Kind::Blockquote:
    case MarkdownBlock::Kind::Callout: padding = boxPadding; break;
    default: break;
    }
    // The 1 added to the length gives an empty text one line. A text of 100 characters with two
    // breaks, at 40 a line, counts 2 + ceil(101 / 40) = 5 lines.
    const double lines =
        double(m_lineBreaks.at(index)) + std::ceil(double(m_lengths.at(index) + 1) / estimate.charactersPerLine);
    return lines * estimate.lineHeight + padding;
}

void MarkdownLazyBodyLayout::setWidth(double width)
{
    if (width == m_width)
        return;
    m_width = width;
    // These boxes were wrapped for the old width; kept, they would make layOut() skip their
    // blocks.
    m_boxes.clear();
    const Estimate estimate = estimateAt(width);
    QList<int> heights;
    heights.reserve(m_blocks.size());
    for (int i = 0; i < m_blocks.size(); ++i)
        heights.append(int(std::ceil(m_spaceAbove.at(i) + estimatedHeight(i, estimate) + m_gapBelow.at(i))));
    m_heights.assign(heights);
}

double MarkdownLazyBodyLayout::heightAt(double width) const
{
    if (width == m_width)
        return height();
    // Estimates rest on the blocks and options alone, which stay as constructed, so these totals
    // outlive a setWidth(). They are kept by whole pixel of width.
    const auto cached = m_estimatedTotals.constFind(int(width));
    if (cached != m_estimatedTotals.constEnd())
        return *cached;
    const Estimate estimate = estimateAt(width);
    double total = 0;
    for (int i = 0; i < m_blocks.size(); ++i)
        total += std::ceil(m_spaceAbove.at(i) + estimatedHeight(i, estimate) + m_gapBelow.at(i));
    return *m_estimatedTotals.insert(int(width), total);
}

bool MarkdownLazyBodyLayout::layOut(double top, double bottom, const WidgetHeight &widgetHeight)
{
    bool changed = false;
    if (m_blocks.isEmpty())
        return changed;
    // The offset is read again on each pass because measuring a block moves those after it: when
    // blocks turn out shorter than estimated, more of them come into the range.
    for (int i = blockAt(top); i < m_blocks.size() && double(m_heights.offsetOf(i)) < bottom; ++i) {
        if (m_boxes.contains(i))
            continue;
        MarkdownBlockBox box = MarkdownBodyLayout::makeBox(m_blocks.at(i), m_options);
        box.spaceAbove = m_spaceAbove.at(i);
        box.gapBelow = m_gapBelow.at(i);
        const double height = MarkdownBodyLayout::layoutBox(box, i, 0, m_width, widgetHeight, m_options);
        // The frame leaves out the space above and the gap below, which only the tree's total
        // includes.
        box.frame = QRectF(0, 0, m_width, height);
        m_boxes.insert(i, std::move(box));
        const int total = int(std::ceil(m_spaceAbove.at(i) + height + m_gapBelow.at(i)));
        if (total != m_heights.height(i)) {
            m_heights.setHeight(i, total);
            changed = true;
        }
    }
    return changed;
}

int MarkdownLazyBodyLayout::blockAt(double y) const
{
    // The tree works in whole pixels; a negative row from it is turned into block 0.
    return std::max(0, m_heights.rowAt(qint64(std::floor(y))));
}

double MarkdownLazyBodyLayout::top(int index) const
{
    return double(m_heights.offsetOf(index)) + m_spaceAbove.at(index);
}

const MarkdownBlockBox *MarkdownLazyBodyLayout::box(int index) const
{
    const auto found = m_boxes.constFind(index);
    // The pointer leads into the hash, so use it before the next layOut(), setWidth(), release()
    // or forget(), which may move or remove the box.
    return found == m_boxes.constEnd() ? nullptr : &*found;
}

void MarkdownLazyBodyLayout::release(int first, int last)
{
    for (auto made = m_boxes.begin(); made != m_boxes.end();) {
        // erase() already returns the next entry, so only a kept box advances the iterator.
        if (made.key() >= first && made.key() <= last)
            ++made;
        else
            made = m_boxes.erase(made);
    }
}

void MarkdownLazyBodyLayout::forget(int index)
{
    // The last height stays in the tree, so nothing below moves until layOut() measures the block
    // again.
    m_boxes.remove(index);
}
