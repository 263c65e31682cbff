#include "Editor/TextViews/LiveMarkdownFormats.h"
#include "Editor/Markdown/LiveMarkdownStyler.h"
#include "support/QtTestPrinters.h"

#include <QFontInfo>
#include <QGlyphRun>
#include <QRawFont>
#include <QTextLayout>
#include <gtest/gtest.h>

// Hidden markers take almost no room, never less than none, and are laid out in the body's
// font: a font too small to have a pixel size is matched to whatever font the system finds,
// the colour emoji font for "*" and "#", whose glyphs are pictures decoded anew at every
// layout of the line.
TEST(LiveMarkdownFormats, HiddenMarkersTakeAlmostNoRoomInTheBodysFont)
{
    const QString text = QStringLiteral("前 **重点** 与 <span style=\"font-size:20px\">大字</span> 后");
    const LiveMarkdownFormats formats(15, {});
    for (const auto rules : {LiveMarkdownStyler::Rules::QuickInput, LiveMarkdownStyler::Rules::FocusEditor}) {
        QList<QTextLayout::FormatRange> ranges;
        for (const LiveMarkdownStyleRun &run : LiveMarkdownStyler::runs(text, rules))
            ranges.append({int(run.start), int(run.length), formats.format(run.style)});
        QTextLayout layout(text, formats.baseFormat().font());
        layout.setFormats(ranges);
        layout.beginLayout();
        while (layout.createLine().isValid()) {}
        layout.endLayout();
        const QString bodyFamily = QFontInfo(formats.baseFormat().font()).family();
        for (const QGlyphRun &run : layout.glyphRuns()) {
            EXPECT_EQ(run.rawFont().familyName(), bodyFamily);
            EXPECT_GE(run.rawFont().pixelSize(), 1);
        }
        // The span's opening tag, hidden, moves what follows by less than a pixel.
        const QTextLine line = layout.lineAt(0);
        const int tagStart = int(text.indexOf(u'<'));
        const qreal tagWidth = line.cursorToX(int(text.indexOf(u'>')) + 1) - line.cursorToX(tagStart);
        EXPECT_GE(tagWidth, 0);
        EXPECT_LT(tagWidth, 1);
    }
}
