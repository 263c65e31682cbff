/*
 * Lays out Markdown bodies without a window and checks the boxes that result. Each test goes
 * through one helper that splits the body into blocks, lays them out at a given width and hands
 * back the layout, whose boxes carry frames, gaps, fonts, markers and text. The numbers checked
 * are the design's spacings and sizes, so a change to those has to be made here as well. Static
 * image mode gets its own checks, because code and diagrams are drawn differently there from on
 * screen.
 */
#include "DesignSystem/DS.h"
#include "Editor/MarkdownViews/MarkdownBodyLayout.h"
#include "Editor/MarkdownViews/MarkdownDiagramSeams.h"

#include <QFontInfo>
#include <gtest/gtest.h>

namespace {

using Drawing = MarkdownBlockBox::Drawing;

// Runs the layout before returning, so callers can read frames and height straight away. The
// callback answers 40 whatever it is asked, so no real child widget has to exist.
MarkdownBodyLayout laidOut(const QString &body, const MarkdownRenderOptions &options = {}, double width = 500)
{
    MarkdownBodyLayout layout(MarkdownBodyLayout::blocksOf(body), options);
    layout.layout(width, [](int, double) { return 40.0; });
    return layout;
}

// One gap per box in document order. The last one lies under the final block and still counts
// towards the layout's height.
QList<double> gaps(const MarkdownBodyLayout &layout)
{
    QList<double> result;
    for (const MarkdownBlockBox &box : layout.boxes())
        result.append(box.gapBelow);
    return result;
}

// Turns points back into design pixels at 96 per inch: a 12 point font gives 16.
double designSize(const QFont &font)
{
    return font.pointSizeF() * 96.0 / 72.0;
}

// The texts of the bold runs only. A weight set on the layout's own font does not show here.
QStringList boldTexts(const StyledTextLayoutPtr &text)
{
    return text->styledText().textsWhere([](const TextStyle &style) { return style.bold; });
}

// With 38 characters this is longer than the 36 its text speaks of, so a short line followed by it
// must stay one paragraph.
const QString longLine = QStringLiteral("这一行写得比较长，超过了三十六个字符，所以两行不会被拆成两个段落而是合在一起");

} // namespace

TEST(MarkdownBodyLayout, GapsBelowBlocksFollowTheNextBlock)
{
    // The first paragraph has 14 under it because another follows, while the last block of a body
    // has 10.
    EXPECT_EQ(gaps(laidOut(QStringLiteral("第一段\n\n第二段"))), (QList<double>{14, 10}));
    // Items keep 4 between them, also where a plain item meets a check item; the step from the
    // list to the paragraph is 8.
    EXPECT_EQ(gaps(laidOut(QStringLiteral("- 一\n- 二\n- [ ] 三\n\n后文"))), (QList<double>{4, 4, 8, 10}));
    EXPECT_EQ(gaps(laidOut(QStringLiteral("# 一\n## 二\n### 三\n---\n> 引用"))), (QList<double>{12, 10, 8, 8, 10}));

    const MarkdownBodyLayout layout = laidOut(QStringLiteral("第一段\n\n第二段"));
    const QList<MarkdownBlockBox> &boxes = layout.boxes();
    // The gap lies between the two frames and belongs to neither, so moving a block means adding
    // it to the bottom of the one before.
    EXPECT_DOUBLE_EQ(boxes.at(1).frame.top(), boxes.at(0).frame.bottom() + 14);
    EXPECT_DOUBLE_EQ(layout.height(), boxes.at(1).frame.bottom() + 10);
}

TEST(MarkdownBodyLayout, HeadingsHavePaddingAboveAndSizesFromTheBaseSize)
{
    MarkdownRenderOptions options;
    options.baseFontSize = 16;
    const MarkdownBodyLayout layout = laidOut(QStringLiteral("前言\n\n# 一\n## 二\n### 三\n2024-05-01 周三\n```\ncode\n```"), options);
    const QList<MarkdownBlockBox> &boxes = layout.boxes();
    ASSERT_EQ(boxes.size(), 6);
    // One entry for each of the first five boxes: paragraph, three headings and the line with a
    // date, which gets the same space and size as a second-level heading. With a base of 16 the
    // sizes are the base plus 0, 5, 3, 1 and 3.
    const double spaces[] = {0, 16, 22, 4, 22};
    const double sizes[] = {16, 21, 19, 17, 19};
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(boxes.at(i).spaceAbove, spaces[i]);
        EXPECT_DOUBLE_EQ(designSize(boxes.at(i).font), sizes[i]);
        if (i > 0) {
            // The space above a heading is outside its frame and is added to the previous block's
            // gap rather than replacing it.
            EXPECT_DOUBLE_EQ(boxes.at(i).frame.top(), boxes.at(i - 1).frame.bottom() + boxes.at(i - 1).gapBelow + spaces[i]);
        }
    }
    EXPECT_EQ(boxes.at(1).font.weight(), QFont::Bold);
    EXPECT_EQ(boxes.at(2).font.weight(), QFont::DemiBold);
    // On screen code is a child widget; its font is checked with the code view.
    EXPECT_EQ(boxes.at(5).drawing, Drawing::Widget);
    // In a static image the box holds the code's font itself, one pixel below the base of 16.
    options.isStaticImage = true;
    EXPECT_DOUBLE_EQ(designSize(laidOut(QStringLiteral("```\ncode\n```"), options).boxes().at(0).font), 15);
}

TEST(MarkdownBodyLayout, EmptyAndPlaceholderOnlyBodiesHaveNoBlocks)
{
    // Nothing at all, blank lines, and image placeholders in both their Chinese and English forms
    // must all end up without a box, and so with height 0.
    for (const QString &body : {QString(), QStringLiteral("\n\n"), QStringLiteral("[图片 #1]\n[Image #2]")}) {
        const MarkdownBodyLayout layout = laidOut(body);
        EXPECT_TRUE(layout.boxes().isEmpty()) << body.toStdString();
        EXPECT_EQ(layout.height(), 0);
    }
}

TEST(MarkdownBodyLayout, MemoReferencesAreBoldEverywhereButInQuotes)
{
    const QString mention = QStringLiteral("@[[memo_1|Plan]]");
    const struct {
        const char *name;
        QString body;
        bool inCalloutBody;
    } cases[] = {
        {"paragraph", QStringLiteral("见 ") + mention, false},
        {"heading", QStringLiteral("## 见 ") + mention, false},
        {"item", QStringLiteral("- 见 ") + mention, false},
        {"numbered item", QStringLiteral("1. 见 ") + mention, false},
        {"check item", QStringLiteral("- [ ] 见 ") + mention, false},
        {"callout body", QStringLiteral("> [!NOTE]\n> 见 ") + mention, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const MarkdownBodyLayout layout = laidOut(c.body);
        ASSERT_EQ(layout.boxes().size(), 1);
        // For the callout this is the body under the title; the title has a layout of its own.
        const StyledTextLayoutPtr text = layout.boxes().at(0).text;
        // A reference shows as "@" and its label, and the id before the bar is dropped.
        EXPECT_EQ(boldTexts(text), QStringList{QStringLiteral("@Plan")});
        EXPECT_FALSE(text->styledText().text().contains(QStringLiteral("memo_1")));
    }
    // A quote leaves the reference as written, so its id stays visible and no run is bold.
    const MarkdownBodyLayout quote = laidOut(QStringLiteral("> 见 ") + mention);
    EXPECT_TRUE(quote.boxes().at(0).text->styledText().text().contains(QStringLiteral("memo_1")));
    EXPECT_TRUE(boldTexts(quote.boxes().at(0).text).isEmpty());
}

TEST(MarkdownBodyLayout, ParagraphsAndQuotesKeepTheirLineBreaks)
{
    // At a width of 2000 neither body has to wrap, so the two lines counted below come from the
    // line break alone.
    for (const QString &body : {QStringLiteral("早饭\n") + longLine, QStringLiteral("> 第一行\n> 第二行")}) {
        const MarkdownBodyLayout layout = laidOut(body, {}, 2000);
        ASSERT_EQ(layout.boxes().size(), 1);
        const StyledTextLayoutPtr text = layout.boxes().at(0).text;
        EXPECT_TRUE(text->styledText().text().contains(QLatin1Char('\n'))) << body.toStdString();
        EXPECT_EQ(text->lineCount(), 2) << body.toStdString();
        // Line spacing 9 between the two lines.
        EXPECT_NEAR(text->height(), 2 * text->firstLineHeight() + 9, 1);
    }
}

TEST(MarkdownBodyLayout, CheckItemsShowTheirStateInSymbolColourAndStrikeThrough)
{
    const MarkdownBodyLayout layout = laidOut(QStringLiteral("- [x] 买菜\n- [ ] 待办"));
    const MarkdownBlockBox &checked = layout.boxes().at(0);
    const MarkdownBlockBox &open = layout.boxes().at(1);
    EXPECT_EQ(checked.markerSymbol, QStringLiteral("checkmark.square.fill"));
    EXPECT_EQ(checked.markerColor, DS::Colors::accent());
    EXPECT_EQ(checked.text->styledText().styleAt(0).foreground, DS::Colors::tertiaryText());
    EXPECT_TRUE(checked.text->styledText().styleAt(0).strikethrough);
    EXPECT_EQ(open.markerSymbol, QStringLiteral("square"));
    EXPECT_EQ(open.markerColor, DS::Colors::secondaryText());
    EXPECT_EQ(open.text->styledText().styleAt(0).foreground, DS::Colors::primaryText());
    EXPECT_FALSE(open.text->styledText().styleAt(0).strikethrough);
    // Symbols are looked up by name, so a misspelt one would still compile; this ties the names to
    // icons that exist.
    for (const QString &symbol : {checked.markerSymbol, open.markerSymbol})
        EXPECT_TRUE(DS::Icons::exists(symbol)) << symbol.toStdString();
}

TEST(MarkdownBodyLayout, CalloutsShowSymbolTitleAndOptionalBody)
{
    // Five callouts separated by blank lines, so that each becomes a box of its own in the order
    // of the symbols below.
    const MarkdownBodyLayout layout = laidOut(QStringLiteral("> [!NOTE]\n\n> [!TIP] 小贴士\n> 多喝水\n\n> [!IMPORTANT]\n\n"
                                                             "> [!WARNING]\n\n> [!CAUTION] **不是粗体**"));
    const QStringList symbols = {QStringLiteral("info.circle"), QStringLiteral("lightbulb"), QStringLiteral("sparkles"),
                                 QStringLiteral("exclamationmark.triangle"), QStringLiteral("xmark.octagon")};
    ASSERT_EQ(layout.boxes().size(), 5);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(layout.boxes().at(i).markerSymbol, symbols.at(i));
        EXPECT_TRUE(DS::Icons::exists(symbols.at(i)));
    }
    const MarkdownBlockBox &note = layout.boxes().at(0);
    EXPECT_EQ(note.title->styledText().text(), QStringLiteral("Note"));
    // Without a body there is no text layout, so code that reads the box must test for it first.
    EXPECT_FALSE(note.text);
    // The taller of symbol and title sets the height of the row, with 10 above and 10 below.
    EXPECT_DOUBLE_EQ(note.frame.height(), 10 + qMax(note.markerRect.height(), note.title->height()) + 10);
    EXPECT_EQ(layout.boxes().at(1).text->styledText().text(), QStringLiteral("多喝水"));
    // Titles are plain text.
    EXPECT_EQ(layout.boxes().at(4).title->styledText().text(), QStringLiteral("**不是粗体**"));
}

TEST(MarkdownBodyLayout, StaticImageModeWrapsCodeAndDrawsDiagramsFromSnapshots)
{
    MarkdownRenderOptions options;
    options.isStaticImage = true;
    // Two hundred letters without a space offer no place to break between words, so more than one
    // line at width 300 means the code is broken inside the word.
    const QString longCode = QStringLiteral("```js\n") + QString(200, QLatin1Char('x')) + QStringLiteral("\n```");
    const MarkdownBodyLayout code = laidOut(longCode, options, 300);
    EXPECT_EQ(code.boxes().at(0).drawing, Drawing::CodeBox);
    EXPECT_GT(code.boxes().at(0).text->lineCount(), 1);

    QImage snapshot(200, 100, QImage::Format_ARGB32);
    snapshot.fill(Qt::red);
    // A null image for any other source means there is no snapshot, which is how the second
    // diagram below comes to be shown as code.
    MarkdownDiagramSeams::setSnapshotLookup([&](const QString &source) {
        return source == QStringLiteral("graph TD") ? snapshot : QImage();
    });
    const MarkdownBodyLayout diagrams = laidOut(QStringLiteral("```mermaid\ngraph TD\n```\n```mermaid\ngraph LR\n```"), options, 400);
    // The lookup is shared by all layouts and holds a reference to the local image, so it is
    // cleared before this test ends.
    MarkdownDiagramSeams::setSnapshotLookup({});
    EXPECT_EQ(diagrams.boxes().at(0).drawing, Drawing::Image);
    // The snapshot of 200 by 100 fills the width of 400 and keeps its proportions: 400 * 100 / 200
    // = 200.
    EXPECT_DOUBLE_EQ(diagrams.boxes().at(0).frame.height(), 200);
    EXPECT_EQ(diagrams.boxes().at(1).drawing, Drawing::CodeBox);
    EXPECT_EQ(diagrams.boxes().at(1).text->styledText().text(), QStringLiteral("graph LR"));

    // On screen without a diagram view, the source shows as code too.
    EXPECT_EQ(laidOut(QStringLiteral("```mermaid\ngraph TD\n```")).boxes().at(0).drawing, Drawing::CodeBox);
}
