#pragma once

#include "Editor/Markdown/MarkdownBlock.h"
#include "Editor/MarkdownViews/StyledTextLayout.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QMarginsF>
#include <QRectF>
#include <QString>

// One block of a rendered body as laid out for one width: where it lies and everything its
// drawing needs. Positions are in the body's coordinates.
struct MarkdownBlockBox {
    enum class Drawing {
        Text,    // paragraph, heading
        Item,    // bullet, numbered or check item: marker and text
        Quote,   // text on a rounded background
        Callout, // bar, symbol, title and body text
        CodeBox, // code or diagram source in the static code box
        Rule,
        Image,   // a diagram snapshot
        Widget,  // a child widget: code view, table, diagram view
    };

    MarkdownBlock block;
    Drawing drawing = Drawing::Text;
    QRectF frame;          // the block without its space above and its gap below
    double spaceAbove = 0; // padding above a heading
    double gapBelow = 0;
    QMarginsF padding;     // between the frame and the content
    QFont font;            // the main text's font
    QColor color;          // the main text's default colour; a callout's tint
    StyledTextLayoutPtr text;
    QPointF textOrigin;

    // Item marker or callout symbol.
    QString markerText;
    QString markerSymbol;
    QRectF markerRect;
    QFont markerFont;
    QColor markerColor;

    StyledTextLayoutPtr title; // a callout's header
    QPointF titleOrigin;

    QImage image;
};
