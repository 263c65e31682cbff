#pragma once

#include "Core/Extensions/RowHeightTree.h"
#include "Editor/MarkdownViews/MarkdownBodyLayout.h"

#include <QHash>
#include <QList>

// The layout of a long rendered body, made only where it is looked at: every block has a
// height estimated from its text until it is laid out, block heights live in a prefix-sum
// tree (the feed's), and the boxes of blocks far from what is shown are let go again, their
// measured heights kept. Each box is laid out at the top of its own coordinates; top() says
// where it lies in the body. Widget-free, like MarkdownBodyLayout.
class MarkdownLazyBodyLayout {
public:
    using WidgetHeight = MarkdownBodyLayout::WidgetHeight;

    MarkdownLazyBodyLayout(QList<MarkdownBlock> blocks, const MarkdownRenderOptions &options);

    int blockCount() const { return int(m_blocks.size()); }
    const MarkdownBlock &block(int index) const { return m_blocks.at(index); }
    const MarkdownRenderOptions &options() const { return m_options; }

    // A new width makes every height an estimate again.
    void setWidth(double width);
    double width() const { return m_width; }
    // The body's height: measured blocks as measured, the others as estimated.
    double height() const { return double(m_heights.total()); }
    // The height at another width than the one laid out, all of it estimated (a layout
    // asking what a width would take); the same width gives height().
    double heightAt(double width) const;

    // Lays out the blocks meeting [top, bottom) that are not laid out at this width; true
    // when a height changed (everything below moved).
    bool layOut(double top, double bottom, const WidgetHeight &widgetHeight);
    // The block at a height of the body (the last for a height past the end).
    int blockAt(double y) const;
    // Where the block's frame starts.
    double top(int index) const;
    // The block's box as laid out at the top of its own coordinates; null when it is not.
    const MarkdownBlockBox *box(int index) const;
    // How many blocks are laid out now.
    int laidOutCount() const { return int(m_boxes.size()); }
    // Lets go of the boxes outside [first, last]; their heights stay.
    void release(int first, int last);
    // The block is laid out again when next asked for (its child widget changed).
    void forget(int index);

private:
    // A block's height without laying it out, from its text's length and line breaks.
    struct Estimate {
        double lineHeight = 0;
        double charactersPerLine = 1;
    };
    Estimate estimateAt(double width) const;
    double estimatedHeight(int index, const Estimate &estimate) const;

    QList<MarkdownBlock> m_blocks;
    MarkdownRenderOptions m_options;
    QList<double> m_spaceAbove;
    QList<double> m_gapBelow;
    // What an estimate reads of each block's text, counted once.
    QList<int> m_lengths;
    QList<int> m_lineBreaks;
    // The laid-out boxes, by block.
    QHash<int, MarkdownBlockBox> m_boxes;
    RowHeightTree m_heights;
    double m_width = -1;
    // Whole estimated heights at other widths, as asked for.
    mutable QHash<int, double> m_estimatedTotals;
};
