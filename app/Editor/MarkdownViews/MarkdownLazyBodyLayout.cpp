#include "Editor/MarkdownViews/MarkdownLazyBodyLayout.h"

#include "DesignSystem/DSFonts.h"
#include "Editor/MarkdownViews/MarkdownBlockSpacing.h"

#include <QFontMetricsF>
#include <cmath>

MarkdownLazyBodyLayout::MarkdownLazyBodyLayout(QList<MarkdownBlock> blocks, const MarkdownRenderOptions &options)
    : m_blocks(std::move(blocks)), m_options(options), m_boxes(size_t(m_blocks.size()))
{
    m_spaceAbove.reserve(m_blocks.size());
    m_gapBelow.reserve(m_blocks.size());
    for (qsizetype i = 0; i < m_blocks.size(); ++i) {
        m_spaceAbove.append(MarkdownBlockSpacing::spaceAbove(m_blocks.at(i)));
        m_gapBelow.append(
            MarkdownBlockSpacing::gapBelow(m_blocks.at(i), i + 1 < m_blocks.size() ? &m_blocks.at(i + 1) : nullptr));
    }
}

double MarkdownLazyBodyLayout::estimatedHeight(int index) const
{
    // About 0.8 em a character (between Latin and CJK text) and the body's line height.
    const MarkdownBlock &shown = m_blocks.at(index);
    const QFontMetricsF metrics(DS::Fonts::reading(m_options.baseFontSize));
    const double perLine = std::max(1.0, m_width / (0.8 * metrics.height()));
    const double lineHeight = metrics.lineSpacing() + 9;
    const qsizetype lineBreaks = shown.text.count(u'\n');
    const double lines = double(lineBreaks) + std::ceil(double(shown.text.size() + 1) / perLine);
    double padding = 0;
    switch (shown.kind) {
    case MarkdownBlock::Kind::CodeBlock:
    case MarkdownBlock::Kind::Mermaid:
    case MarkdownBlock::Kind::Blockquote:
    case MarkdownBlock::Kind::Callout: padding = 28; break;
    case MarkdownBlock::Kind::Table: return 32.0 * double(shown.table.rows.size() + 1);
    default: break;
    }
    return lines * lineHeight + padding;
}

void MarkdownLazyBodyLayout::setWidth(double width)
{
    if (width == m_width)
        return;
    m_width = width;
    for (const int made : std::as_const(m_made))
        m_boxes[size_t(made)].reset();
    m_made.clear();
    QList<int> heights;
    heights.reserve(m_blocks.size());
    for (int i = 0; i < m_blocks.size(); ++i)
        heights.append(int(std::ceil(m_spaceAbove.at(i) + estimatedHeight(i) + m_gapBelow.at(i))));
    m_heights.assign(heights);
}

bool MarkdownLazyBodyLayout::layOut(double top, double bottom, const WidgetHeight &widgetHeight)
{
    bool changed = false;
    if (m_blocks.isEmpty())
        return changed;
    for (int i = blockAt(top); i < m_blocks.size() && double(m_heights.offsetOf(i)) < bottom; ++i) {
        if (m_boxes[size_t(i)])
            continue;
        MarkdownBlockBox box = MarkdownBodyLayout::makeBox(m_blocks.at(i), m_options);
        box.spaceAbove = m_spaceAbove.at(i);
        box.gapBelow = m_gapBelow.at(i);
        const double height = MarkdownBodyLayout::layoutBox(box, i, 0, m_width, widgetHeight, m_options);
        box.frame = QRectF(0, 0, m_width, height);
        m_boxes[size_t(i)] = std::move(box);
        m_made.insert(i);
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
    return std::max(0, m_heights.rowAt(qint64(std::floor(y))));
}

double MarkdownLazyBodyLayout::top(int index) const
{
    return double(m_heights.offsetOf(index)) + m_spaceAbove.at(index);
}

const MarkdownBlockBox *MarkdownLazyBodyLayout::box(int index) const
{
    const std::optional<MarkdownBlockBox> &made = m_boxes.at(size_t(index));
    return made ? &*made : nullptr;
}

void MarkdownLazyBodyLayout::release(int first, int last)
{
    for (auto made = m_made.begin(); made != m_made.end();) {
        if (*made >= first && *made <= last) {
            ++made;
            continue;
        }
        m_boxes[size_t(*made)].reset();
        made = m_made.erase(made);
    }
}

void MarkdownLazyBodyLayout::forget(int index)
{
    if (index < 0 || index >= m_blocks.size())
        return;
    m_boxes[size_t(index)].reset();
    m_made.remove(index);
}
