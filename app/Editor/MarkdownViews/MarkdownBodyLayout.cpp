/*
 * Turns parsed Markdown blocks into boxes and stacks them down a column. The constructor runs
 * makeBox for each block, which settles fonts, colours, paddings and texts; layout() can then be
 * repeated for a new width and just measures and places the same boxes through layoutBox. Both
 * helpers are static and work on the box they return or are handed, so a single block can also be
 * built and placed by itself. hostsWidget decides which blocks are left to child widgets, and the
 * other boxes are what MarkdownBlockPainter draws.
 */
#include "Editor/MarkdownViews/MarkdownBodyLayout.h"

#include "DesignSystem/DSColors.h"
#include "DesignSystem/DSFonts.h"
#include "Editor/Markdown/MarkdownBlockParser.h"
#include "Editor/MarkdownViews/MarkdownBlockSpacing.h"
#include "Editor/MarkdownViews/MarkdownCalloutStyle.h"
#include "Editor/MarkdownViews/MarkdownDiagramSeams.h"
#include "Editor/MarkdownViews/MarkdownDisplayText.h"
#include "Editor/MarkdownViews/MarkdownInlineText.h"

#include <QFontMetricsF>
#include <algorithm>

namespace {

constexpr double bodyLineSpacing = 9;
constexpr double markerGap = 8;
constexpr double numberMinimumWidth = 22;
constexpr double codePadding = 10;
constexpr double calloutPadding = 10;
// The space between bar and text, plus the bar's own width of 3 as the painter draws it.
constexpr double calloutBarGap = 10 + 3;
constexpr double calloutSpacing = 6;

StyledTextLayoutPtr makeText(const StyledText &styled, const QFont &font, double lineSpacing)
{
    return std::make_shared<StyledTextLayout>(styled, font, lineSpacing);
}

} // namespace

MarkdownBodyLayout::MarkdownBodyLayout(const QList<MarkdownBlock> &blocks, const MarkdownRenderOptions &options)
    : m_options(options)
{
    for (qsizetype i = 0; i < blocks.size(); ++i) {
        MarkdownBlockBox box = makeBox(blocks.at(i), m_options);
        // The gap depends on the following block, which makeBox does not see, so it is filled in
        // here; the last block passes null.
        box.gapBelow =
            MarkdownBlockSpacing::gapBelow(blocks.at(i), i + 1 < blocks.size() ? &blocks.at(i + 1) : nullptr);
        box.spaceAbove = MarkdownBlockSpacing::spaceAbove(blocks.at(i));
        m_boxes.append(std::move(box));
    }
}

QList<MarkdownBlock> MarkdownBodyLayout::blocksOf(const QString &body)
{
    return MarkdownBlockParser::displayBlocks(body);
}

bool MarkdownBodyLayout::hostsWidget(const MarkdownBlock &block, const MarkdownRenderOptions &options)
{
    switch (block.kind) {
    // Tables are left to a widget even in a static image, and the painter draws nothing for them,
    // so whoever renders the image has to handle the table boxes.
    case MarkdownBlock::Kind::Table: return true;
    case MarkdownBlock::Kind::CodeBlock: return !options.isStaticImage;
    // With no view factory a diagram is not widget-backed, and makeBox then shows its source in a
    // code box.
    case MarkdownBlock::Kind::Mermaid: return !options.isStaticImage && bool(MarkdownDiagramSeams::viewFactory());
    default: return false;
    }
}

MarkdownBlockBox MarkdownBodyLayout::makeBox(const MarkdownBlock &block, const MarkdownRenderOptions &options)
{
    using Kind = MarkdownBlock::Kind;
    using Drawing = MarkdownBlockBox::Drawing;
    const double b = options.baseFontSize;
    const QString &keyword = options.highlightKeyword;
    MarkdownBlockBox box;
    box.block = block;
    box.font = DS::Fonts::reading(b);
    box.color = DS::Colors::primaryText();

    // Leaves before any text is made, so a widget box has no text layout; check the drawing mode
    // before using box.text.
    if (hostsWidget(block, options)) {
        box.drawing = Drawing::Widget;
        return box;
    }
    switch (block.kind) {
    case Kind::Paragraph: {
        const QString prepared =
            MarkdownDisplayText::withHardLineBreaks(MarkdownDisplayText::displayMentions(block.text));
        box.text = makeText(MarkdownInlineText::styled(prepared, box.color, keyword), box.font, bodyLineSpacing);
        break;
    }
    case Kind::Heading: {
        // For a base size of 14 the headings ask for 19, 17 and 15; levels from 3 down share the
        // smallest.
        box.font = block.level == 1 ? DS::Fonts::readingWeight(b + 5, QFont::Bold)
            : block.level == 2      ? DS::Fonts::readingWeight(b + 3, QFont::DemiBold)
                                    : DS::Fonts::readingWeight(b + 1, QFont::DemiBold);
        const QString prepared = MarkdownDisplayText::displayMentions(block.text);
        box.text = makeText(MarkdownInlineText::styled(prepared, box.color, keyword), box.font, 0);
        break;
    }
    case Kind::BulletItem:
    case Kind::NumberedItem:
    case Kind::CheckItem: {
        box.drawing = Drawing::Item;
        box.markerFont = DS::Fonts::ui(b);
        box.markerColor = DS::Colors::accent();
        if (block.kind == Kind::BulletItem) {
            box.markerText = QStringLiteral("•");
        } else if (block.kind == Kind::NumberedItem) {
            box.markerText = block.number + QLatin1Char('.');
        } else {
            box.markerSymbol = block.checked ? QStringLiteral("checkmark.square.fill") : QStringLiteral("square");
            box.markerColor = block.checked ? DS::Colors::accent() : DS::Colors::secondaryText();
            // The colour has to be settled before the text is styled below, because it is passed
            // into the inline styling.
            if (block.checked)
                box.color = DS::Colors::tertiaryText();
        }
        StyledText styled =
            MarkdownInlineText::styled(MarkdownDisplayText::displayMentions(block.text), box.color, keyword);
        // Applied after the inline styling so that the strike runs through the whole text, bold or
        // linked parts included.
        if (block.kind == Kind::CheckItem && block.checked)
            styled.restyleAll([](TextStyle &style) { style.strikethrough = true; });
        box.text = makeText(styled, box.font, bodyLineSpacing);
        break;
    }
    case Kind::Blockquote:
        box.drawing = Drawing::Quote;
        box.color = DS::Colors::secondaryText();
        box.padding = QMarginsF(16, 14, 16, 14);
        box.text = makeText(
            MarkdownInlineText::styled(MarkdownDisplayText::withHardLineBreaks(block.text), box.color, keyword),
            box.font, bodyLineSpacing);
        break;
    case Kind::Callout: {
        box.drawing = Drawing::Callout;
        const QColor tint = MarkdownCalloutStyle::color(block.callout.kind);
        box.padding = QMarginsF(calloutPadding, calloutPadding, calloutPadding, calloutPadding);
        box.markerSymbol = MarkdownCalloutStyle::symbol(block.callout.kind);
        box.markerFont = DS::Fonts::ui(b - 1, QFont::DemiBold);
        box.markerColor = tint;
        box.title = makeText(MarkdownInlineText::plain(block.callout.title, tint), box.markerFont, 0);
        // A callout without a body keeps a null text, which layoutBox and the painter both test
        // for.
        if (!block.callout.body.isEmpty()) {
            const QString prepared = MarkdownDisplayText::displayMentions(block.callout.body);
            box.text = makeText(MarkdownInlineText::styled(prepared, box.color, keyword), box.font, bodyLineSpacing);
        }
        // This must come after the body is styled, which needs the primary text colour. From here
        // on the field holds the tint that the painter uses for the background, outline and bar.
        box.color = tint;
        break;
    }
    case Kind::Mermaid:
        if (options.isStaticImage) {
            box.image = MarkdownDiagramSeams::snapshot(block.text);
            // A diagram without a snapshot falls through to the code box, so the reader still gets
            // its source.
            if (!box.image.isNull()) {
                box.drawing = Drawing::Image;
                break;
            }
        }
        [[fallthrough]];
    case Kind::CodeBlock:
        box.drawing = Drawing::CodeBox;
        box.font = DS::Fonts::mono(b - 1);
        box.padding = QMarginsF(codePadding, codePadding, codePadding, codePadding);
        box.text = makeText(MarkdownInlineText::plain(block.text, box.color), box.font, 0);
        break;
    case Kind::HorizontalRule:
        box.drawing = Drawing::Rule;
        box.padding = QMarginsF(0, 4, 0, 4);
        box.color = DS::Colors::separator();
        break;
    case Kind::Table: break;
    }
    return box;
}

double MarkdownBodyLayout::layout(double width, const WidgetHeight &widgetHeight)
{
    double top = 0;
    for (int i = 0; i < m_boxes.size(); ++i) {
        MarkdownBlockBox &box = m_boxes[i];
        // A level 2 heading 24 high at the start of a body has its frame at 22, and the next
        // block's turn begins at 22 + 24 + 10 = 56, before its own space above.
        top += box.spaceAbove;
        const double height = layoutBox(box, i, top, width, widgetHeight, m_options);
        // The frame takes in the paddings but neither the space above nor the gap below.
        box.frame = QRectF(0, top, width, height);
        top += height + box.gapBelow;
    }
    m_width = width;
    m_height = top;
    return top;
}

double MarkdownBodyLayout::layoutBox(MarkdownBlockBox &box, int index, double top, double width,
                                     const WidgetHeight &widgetHeight, const MarkdownRenderOptions &options)
{
    using Drawing = MarkdownBlockBox::Drawing;
    const QMarginsF &pad = box.padding;
    // The floor of 1 keeps the text layout from getting a zero or negative width when the paddings
    // use up a narrow column.
    const double inner = qMax(1.0, width - pad.left() - pad.right());
    switch (box.drawing) {
    case Drawing::Text: box.textOrigin = QPointF(0, top); return box.text->layout(width);
    case Drawing::Quote:
    case Drawing::CodeBox:
        box.textOrigin = QPointF(pad.left(), top + pad.top());
        return pad.top() + box.text->layout(inner) + pad.bottom();
    case Drawing::Item: {
        const QFontMetricsF metrics(box.markerFont);
        double markerWidth = 0;
        double markerTop = 1;
        if (!box.markerSymbol.isEmpty()) {
            markerWidth = options.baseFontSize + 2;
            markerTop = 0;
        } else if (box.block.kind == MarkdownBlock::Kind::NumberedItem) {
            // Short numbers share a text column: a marker 15 wide still takes 22, so its text
            // starts at 30. One that is 31 wide pushes its own text to 39.
            markerWidth = qMax(numberMinimumWidth, metrics.horizontalAdvance(box.markerText));
        } else {
            markerWidth = metrics.horizontalAdvance(box.markerText);
        }
        box.markerRect = QRectF(0, top + markerTop, markerWidth, metrics.height());
        box.textOrigin = QPointF(markerWidth + markerGap, top);
        const double textHeight = box.text->layout(qMax(1.0, width - markerWidth - markerGap));
        // The marker may be taller than the text, and the next block must clear both.
        return qMax(textHeight, markerTop + metrics.height());
    }
    case Drawing::Callout: {
        const double columnLeft = pad.left() + calloutBarGap;
        const double columnWidth = qMax(1.0, width - columnLeft - pad.right());
        const QFontMetricsF metrics(box.markerFont);
        // The marker font has to be sized in points, since pointSizeF() gives -1 for one sized in
        // pixels. At 12 pt the symbol is 12 * 96 / 72 + 1 = 17 across.
        const double symbolSize = box.markerFont.pointSizeF() * 96.0 / 72.0 + 1;
        const double titleHeight = box.title->layout(qMax(1.0, columnWidth - symbolSize - calloutSpacing));
        // The header is as high as its tallest part, and symbol and title are each centred in it.
        // With a title 20 high and a symbol of 17, the symbol sits 1.5 lower than the title's top.
        const double headerHeight = std::max({titleHeight, symbolSize, metrics.height()});
        box.markerRect = QRectF(columnLeft, top + pad.top() + (headerHeight - symbolSize) / 2, symbolSize, symbolSize);
        box.titleOrigin =
            QPointF(columnLeft + symbolSize + calloutSpacing, top + pad.top() + (headerHeight - titleHeight) / 2);
        double height = pad.top() + headerHeight;
        // With a header of 20 and a body of 40 the callout is 10 + 20 + 6 + 40 + 10 = 86 high;
        // without a body both the text and its spacing drop out, leaving 40.
        if (box.text) {
            height += calloutSpacing;
            box.textOrigin = QPointF(columnLeft, top + height);
            height += box.text->layout(columnWidth);
        }
        return height + pad.bottom();
    }
    case Drawing::Rule: return pad.top() + 1 + pad.bottom();
    // The image fills the column and keeps its proportions, so 800 by 600 at a width of 400 is 300
    // high. Smaller images are enlarged, and an empty one takes no height instead of dividing by
    // zero.
    case Drawing::Image: return box.image.width() > 0 ? width * box.image.height() / box.image.width() : 0;
    // The index is the block's place in the list given to the constructor; without a callback the
    // widget's block has no height.
    case Drawing::Widget: return widgetHeight ? widgetHeight(index, width) : 0;
    }
    return 0;
}
