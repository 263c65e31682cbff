/*
 * Runs Markdown texts through the block parser and compares the blocks with short descriptions.
 * Each table row holds a text and its expected lines; expectBlocks parses the text, describe turns
 * each block into one string, and the two lists must match in content and order. The tables go
 * from single line forms to fences, callouts and the splitting of one-line text. The last test
 * takes the display path, where the blocks come through a render cache.
 */
#include "Editor/Markdown/MarkdownBlockParser.h"
#include "Editor/Markdown/MarkdownRenderCache.h"
#include "SelectionMarkup.h"

#include <gtest/gtest.h>

namespace {

// One line per block: "P 文字", "H2 标题", "B 项", "N3 第三", "X+ 已做", "X- 待做", "Q 引用",
// "CALLOUT tip|Tip|多喝水", "CODE js|code", "MERMAID graph", "TABLE a,b/1,2", "HR".
QStringList describe(const QList<MarkdownBlock> &blocks)
{
    using Kind = MarkdownBlock::Kind;
    QStringList lines;
    for (const MarkdownBlock &b : blocks) {
        // A kind without a case here would add no line, so its block would show up as a missing
        // entry in the compared list.
        switch (b.kind) {
        case Kind::Paragraph:
            lines.append(QStringLiteral("P ") + b.text);
            break;
        case Kind::Heading:
            lines.append(QStringLiteral("H%1 ").arg(b.level) + b.text);
            break;
        case Kind::BulletItem:
            lines.append(QStringLiteral("B ") + b.text);
            break;
        case Kind::NumberedItem:
            lines.append(QStringLiteral("N") + b.number + u' ' + b.text);
            break;
        case Kind::CheckItem:
            lines.append((b.checked ? QStringLiteral("X+ ") : QStringLiteral("X- ")) + b.text);
            break;
        case Kind::Blockquote:
            lines.append(QStringLiteral("Q ") + b.text);
            break;
        case Kind::Callout:
            // The bars stay even when a part is empty, so a callout without a body still ends in
            // one, as in "CALLOUT note|Note|".
            lines.append(QStringLiteral("CALLOUT ") + MarkdownCallout::rawValue(b.callout.kind) + u'|' + b.callout.title
                         + u'|' + b.callout.body);
            break;
        case Kind::CodeBlock:
            // A fence without a language prints a dash, which keeps a missing language visible in
            // the expected text.
            lines.append(QStringLiteral("CODE ") + b.language.value_or(QStringLiteral("-")) + u'|' + b.text);
            break;
        case Kind::Mermaid:
            lines.append(QStringLiteral("MERMAID ") + b.text);
            break;
        case Kind::Table: {
            // The header row goes first and the body rows follow after slashes, so a table with
            // headers only reads "TABLE a,b" without a slash.
            QStringList rows{b.table.headers.join(u',')};
            for (const QStringList &row : b.table.rows)
                rows.append(row.join(u','));
            lines.append(QStringLiteral("TABLE ") + rows.join(u'/'));
            break;
        }
        case Kind::HorizontalRule:
            lines.append(QStringLiteral("HR"));
            break;
        }
    }
    return lines;
}

// The name is used only in the failure message, to tell which row of a table went wrong.
struct Case {
    const char *name;
    QString text;
    QStringList blocks;
};

void expectBlocks(const Case &c)
{
    EXPECT_EQ(describe(MarkdownBlockParser::parseBlocks(c.text)), c.blocks) << c.name;
}

} // namespace

TEST(MarkdownBlockParser, LineFormsInTestOrder)
{
    // Several rows fix which form wins when a line fits two. "2024/5/1 # x" is a level 2 heading
    // because of its date, with the mark kept as text. "- - -" is a rule and not a bullet, while
    // "- [ ]" without any text is a bullet and not a task. "2024.5.1周三" stays a paragraph, since
    // the character right after the date leaves no word boundary. A lone > keeps an empty line
    // within its quote, and a table row ends the quote above it without a blank line between them.
    const Case cases[] = {
        {"empty", QString(), {}},
        {"blank lines only", QStringLiteral("  \n\t\n"), {}},
        {"headings", QStringLiteral("# 一\n## 二\n### 三"), {QStringLiteral("H1 一"), QStringLiteral("H2 二"), QStringLiteral("H3 三")}},
        {"four marks or no blank are text", QStringLiteral("#### 小标题"), {QStringLiteral("P #### 小标题")}},
        {"date line", QStringLiteral("2024-05-01 周三"), {QStringLiteral("H2 2024-05-01 周三")}},
        {"no word boundary after the date", QStringLiteral("2024.5.1周三"), {QStringLiteral("P 2024.5.1周三")}},
        {"date line before heading marks", QStringLiteral("2024/5/1 # x"), {QStringLiteral("H2 2024/5/1 # x")}},
        {"indented bullet", QStringLiteral("  - 子项\n* 星"), {QStringLiteral("B 子项"), QStringLiteral("B 星")}},
        {"numbered", QStringLiteral("3. 第三\n12. 十二"), {QStringLiteral("N3 第三"), QStringLiteral("N12 十二")}},
        {"numbered needs text", QStringLiteral("3.第三"), {QStringLiteral("P 3.第三")}},
        {"task items", QStringLiteral("- [x] 买菜\n- [X]完成\n- [ ] 待办"),
         {QStringLiteral("X+ 买菜"), QStringLiteral("X+ 完成"), QStringLiteral("X- 待办")}},
        {"bare checkbox is a bullet", QStringLiteral("- [ ]"), {QStringLiteral("B [ ]")}},
        {"rules", QStringLiteral("---\n***\n- - -\n* * *"),
         {QStringLiteral("HR"), QStringLiteral("HR"), QStringLiteral("HR"), QStringLiteral("HR")}},
        {"two dashes are text", QStringLiteral("--"), {QStringLiteral("P --")}},
        {"quote with empty line", QStringLiteral("> 第一行\n>\n> 第三行\n后文"),
         {QStringLiteral("Q 第一行\n\n第三行"), QStringLiteral("P 后文")}},
        {"unknown callout is a quote", QStringLiteral("> [!INFO] x"), {QStringLiteral("Q [!INFO] x")}},
        {"table", QStringLiteral("前言\n| a | b |\n|---|:-:|\n| 1 | 2 |\n\n后文"),
         {QStringLiteral("P 前言"), QStringLiteral("TABLE a,b/1,2"), QStringLiteral("P 后文")}},
        {"table inside a quote run", QStringLiteral("> q\n| a | b |\n| --- | --- |"),
         {QStringLiteral("Q q"), QStringLiteral("TABLE a,b")}},
    };
    for (const Case &c : cases)
        expectBlocks(c);
}

TEST(MarkdownBlockParser, FencesKeepCodeAsWritten)
{
    // The marker that closes a fence may be indented and carry a word: "  ```rust" ends the py
    // block, and the word is dropped. The code before it is an indented line and an empty one,
    // joined by one line feed, hence the break at the end of the expected text. An empty fence
    // gives a block only when it is closed; an unclosed one is kept only if it has code.
    const Case cases[] = {
        {"mermaid in any case", QStringLiteral("```Mermaid\ngraph TD\n```"), {QStringLiteral("MERMAID graph TD")}},
        {"unclosed fence keeps its code", QStringLiteral("```\ncode"), {QStringLiteral("CODE -|code")}},
        {"unclosed empty fence emits nothing", QStringLiteral("text\n```js"), {QStringLiteral("P text")}},
        {"indentation kept, indented marker closes", QStringLiteral("```py\n    indented\n\n  ```rust\nafter"),
         {QStringLiteral("CODE py|    indented\n"), QStringLiteral("P after")}},
        {"nothing is parsed inside", QStringLiteral("```\n# no\n| a | b |\n|---|---|\n```"),
         {QStringLiteral("CODE -|# no\n| a | b |\n|---|---|")}},
        {"fence flushes the paragraph", QStringLiteral("a\n```\nx\n```\nb"),
         {QStringLiteral("P a"), QStringLiteral("CODE -|x"), QStringLiteral("P b")}},
        {"empty closed fence", QStringLiteral("```\n```"), {QStringLiteral("CODE -|")}},
    };
    for (const Case &c : cases)
        expectBlocks(c);
    // Only the mermaid fences are returned, in text order and in any letter case; the js fence is
    // passed over. The code of several lines keeps its inner break but has none at its end.
    EXPECT_EQ(MarkdownBlockParser::mermaidCodes(QStringLiteral("```mermaid\na\n```\n```MERMAID\nb\nc\n```\n```js\nd\n```")),
              (QStringList{QStringLiteral("a"), QStringLiteral("b\nc")}));
}

TEST(MarkdownBlockParser, Callouts)
{
    // Without a title the callout takes its kind with a capital, so tip gives Tip. Body lines lose
    // a single marker: ">> b" becomes "> b", which keeps a nested quote, and ">  a" becomes "a". A
    // blank line ends the callout, so the quoted line after it is a quote of its own. An unknown
    // kind or an unclosed bracket falls back to a plain quote.
    const Case cases[] = {
        {"default title", QStringLiteral("> [!tip]\n> 多喝水"), {QStringLiteral("CALLOUT tip|Tip|多喝水")}},
        {"title and blank line", QStringLiteral("> [!WARNING] 注意\n\n> 下一段"),
         {QStringLiteral("CALLOUT warning|注意|"), QStringLiteral("Q 下一段")}},
        {"no blank after marker", QStringLiteral(">[!Note]"), {QStringLiteral("CALLOUT note|Note|")}},
        {"body lines lose one marker", QStringLiteral("> [!caution] 小心\n>  a\n>> b\n正文"),
         {QStringLiteral("CALLOUT caution|小心|a\n> b"), QStringLiteral("P 正文")}},
        {"unclosed bracket", QStringLiteral("> [!note"), {QStringLiteral("Q [!note")}},
    };
    for (const Case &c : cases)
        expectBlocks(c);
}

TEST(MarkdownBlockParser, ParagraphsAndOneLineResplits)
{
    // One line over the length limit is enough to keep its paragraph together. The short line
    // before it then stays in the same block, joined by a line feed, while two short lines become
    // two blocks.
    const QString longLine = QStringLiteral("这一行写得比较长，超过了三十六个字符，所以两行不会被拆成两个段落而是合在一起");
    // A paragraph of one line is cut before tags, list numbers, questions, days, dates and
    // sentences, and the pieces get their kind afterwards. Question pieces become bullets and day
    // or date pieces level 2 headings, but numbered pieces stay paragraphs, unlike a numbered line
    // in the source. The hash of a colour span must not count as a tag; "color:#ff0000" comes back
    // as "color: #ff0000", so the text is not returned exactly as written. A bracketed start makes
    // a heading only in the first piece: after a cut, "#a [周报] 完成" stays text.
    const Case cases[] = {
        {"short lines stay apart", QStringLiteral("早饭\n午饭"), {QStringLiteral("P 早饭"), QStringLiteral("P 午饭")}},
        {"a long line keeps lines together", QStringLiteral("早饭\n") + longLine,
         {QStringLiteral("P 早饭\n") + longLine}},
        {"tag", QStringLiteral("今天 #运动"), {QStringLiteral("P 今天"), QStringLiteral("P #运动")}},
        {"list numbers", QStringLiteral("计划 1. 早起 2. 跑步"),
         {QStringLiteral("P 计划"), QStringLiteral("P 1. 早起"), QStringLiteral("P 2. 跑步")}},
        {"questions", QStringLiteral("复盘 Q1：做得好的 Q2：要改进的"),
         {QStringLiteral("P 复盘"), QStringLiteral("B Q1：做得好的"), QStringLiteral("B Q2：要改进的")}},
        {"days", QStringLiteral("Day1 出发 Day2 到达"), {QStringLiteral("H2 Day1 出发"), QStringLiteral("H2 Day2 到达")}},
        {"sentences", QStringLiteral("今天很累。  明天继续！ 后天休息。"),
         {QStringLiteral("P 今天很累。"), QStringLiteral("P 明天继续！"), QStringLiteral("P 后天休息。")}},
        {"sentences after ideographic space", QStringLiteral("一句。\u3000二句！\u3000三句。"),
         {QStringLiteral("P 一句。"), QStringLiteral("P 二句！"), QStringLiteral("P 三句。")}},
        {"numbered items without blanks", QStringLiteral("要点：1. 早起。2. 跑步。3. 读书"),
         {QStringLiteral("P 要点："), QStringLiteral("P 1. 早起。"), QStringLiteral("P 2. 跑步。"), QStringLiteral("P 3. 读书")}},
        {"multi-digit numbers stay whole", QStringLiteral("要点：10. 早起。11. 跑步。"),
         {QStringLiteral("P 要点："), QStringLiteral("P 10. 早起。"), QStringLiteral("P 11. 跑步。")}},
        {"an order number is no date", QStringLiteral("订单 12345-6-7 已发货"), {QStringLiteral("P 订单 12345-6-7 已发货")}},
        {"a date inside a line", QStringLiteral("截止 2024-05-01 提交 #工作"),
         {QStringLiteral("P 截止"), QStringLiteral("H2 2024-05-01 提交"), QStringLiteral("P #工作")}},
        {"a date running into text is no split point", QStringLiteral("截止2024-05-01提交 #工作"),
         {QStringLiteral("P 截止2024-05-01提交"), QStringLiteral("P #工作")}},
        {"full-width digits", QStringLiteral("计划 １. 早起 ２. 跑步"),
         {QStringLiteral("P 计划"), QStringLiteral("P １. 早起"), QStringLiteral("P ２. 跑步")}},
        {"colour span is not cut", QStringLiteral("文字 <span style=\"color: #ff0000\">红</span> #标签"),
         {QStringLiteral("P 文字 <span style=\"color: #ff0000\">红</span>"), QStringLiteral("P #标签")}},
        {"shielded colour comes back with one blank", QStringLiteral("文字 <span style=\"color:#ff0000\">红</span> #标签"),
         {QStringLiteral("P 文字 <span style=\"color: #ff0000\">红</span>"), QStringLiteral("P #标签")}},
        {"bracketed piece is a heading", QStringLiteral("[周报] 完成 #工作"),
         {QStringLiteral("H2 [周报] 完成"), QStringLiteral("P #工作")}},
        {"bracketed piece after a split", QStringLiteral("开头 #a [周报] 完成"),
         {QStringLiteral("P 开头"), QStringLiteral("P #a [周报] 完成")}},
        {"nothing to split", QStringLiteral("一句普通的话"), {QStringLiteral("P 一句普通的话")}},
    };
    for (const Case &c : cases)
        expectBlocks(c);
}

TEST(MarkdownBlockParser, DisplayBlocksDropPlaceholdersAndComeFromTheCache)
{
    // The cache belongs to this test alone, so the entry count at the end covers just the two
    // calls below.
    MarkdownRenderCache cache;
    const QString body = QStringLiteral("第一段\n[图片 #1]\n第二段");
    const QList<MarkdownBlock> blocks = MarkdownBlockParser::displayBlocks(body, cache);
    EXPECT_EQ(describe(blocks), (QStringList{QStringLiteral("P 第一段"), QStringLiteral("P 第二段")}));
    // The key is the text without the placeholder line and its break, not the body as passed in.
    // Looking up the original body would miss the entry.
    EXPECT_TRUE(cache.containsBlocks(QStringLiteral("第一段\n第二段")));
    EXPECT_EQ(MarkdownBlockParser::displayBlocks(body, cache), blocks);
    // The second call gave equal blocks and added no entry, so the same body leads to the same key
    // both times.
    EXPECT_EQ(cache.blockEntryCount(), 1);
}
