#pragma once

#include "Editor/Markdown/MarkdownBlock.h"
#include "Editor/MarkdownViews/MarkdownBlockBox.h"
#include "Editor/MarkdownViews/MarkdownRenderOptions.h"

#include <QList>
#include <functional>

// The layout of a rendered body: blocks one under the other, each with its fonts, colours
// and paddings taken from the theme current at construction, its texts laid out for the
// width last given. Widget-free: blocks drawn by a child widget get their height from the
// caller.
class MarkdownBodyLayout {
public:
    // The height a child widget needs for a block at a width.
    using WidgetHeight = std::function<double(int blockIndex, double width)>;

    MarkdownBodyLayout(const QList<MarkdownBlock> &blocks, const MarkdownRenderOptions &options);

    // The display blocks of a memo body (attachment placeholders removed).
    static QList<MarkdownBlock> blocksOf(const QString &body);
    // Whether the block is drawn by a child widget under these options.
    static bool hostsWidget(const MarkdownBlock &block, const MarkdownRenderOptions &options);

    // Lays every block out to `width`; gives the total height, the last gap included.
    double layout(double width, const WidgetHeight &widgetHeight = {});

    const QList<MarkdownBlockBox> &boxes() const { return m_boxes; }
    double height() const { return m_height; }
    double width() const { return m_width; }
    const MarkdownRenderOptions &options() const { return m_options; }

    // One block's box with its fonts, colours, paddings and texts, not laid out; its space
    // above and gap below are the caller's.
    static MarkdownBlockBox makeBox(const MarkdownBlock &block, const MarkdownRenderOptions &options);
    // Lays the box out to `width` with its frame's top at `top`; gives the frame's height.
    static double layoutBox(MarkdownBlockBox &box, int index, double top, double width,
                            const WidgetHeight &widgetHeight, const MarkdownRenderOptions &options);

private:
    MarkdownRenderOptions m_options;
    QList<MarkdownBlockBox> m_boxes;
    double m_height = 0;
    double m_width = -1;
};
