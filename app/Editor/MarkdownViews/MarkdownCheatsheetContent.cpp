/*
 * Holds the cheatsheet's teaching material as constant tables and splits the quick items into
 * rows. The sheet shows each row as a line of its upper grid and makes a button for each example,
 * both in the order given here. An example keeps its explanation and its insertable snippet side
 * by side, so editing a snippet changes what a click puts into the text.
 */
#include "Editor/MarkdownViews/MarkdownCheatsheetContent.h"

namespace MarkdownCheatsheetContent {

const QList<QuickItem> &quickItems()
{
    // Built on the first call and shared by reference from then on. Order matters: neighbours are
    // paired by quickRows(), so an item added in the middle shifts the pairs after it.
    static const QList<QuickItem> items = {
        {QStringLiteral("# 文字"), QStringLiteral("标题")},
        {QStringLiteral("**文字**"), QStringLiteral("加粗")},
        {QStringLiteral("*文字*"), QStringLiteral("斜体")},
        {QStringLiteral("~~文字~~"), QStringLiteral("删除线")},
        {QStringLiteral("`文字`"), QStringLiteral("行内代码")},
        {QStringLiteral("- 文字"), QStringLiteral("无序列表")},
        {QStringLiteral("1. 文字"), QStringLiteral("有序列表")},
        {QStringLiteral("- [ ]"), QStringLiteral("任务清单")},
        {QStringLiteral("> 文字"), QStringLiteral("引用")},
        {QStringLiteral("[文字](url)"), QStringLiteral("链接")},
        {QStringLiteral("![说明](url)"), QStringLiteral("图片")},
        {QStringLiteral("```"), QStringLiteral("代码块")},
        {QStringLiteral("---"), QStringLiteral("分割线")},
        {QStringLiteral("| 表格 |"), QStringLiteral("表格")},
        {QStringLiteral("\\符号"), QStringLiteral("转义")},
        {QStringLiteral("<u></u>"), QStringLiteral("下划线")},
    };
    return items;
}

QList<QList<QuickItem>> quickRows()
{
    QList<QList<QuickItem>> rows;
    const QList<QuickItem> &items = quickItems();
    // Sixteen items give eight rows, the first holding items 0 and 1. mid() returns what is left
    // at the end, so an odd count would give a last row of one item.
    for (qsizetype i = 0; i < items.size(); i += 2)
        rows.append(items.mid(i, 2));
    return rows;
}

const QList<Example> &examples()
{
    // Snippets are handed on as they stand: the escaped newlines become real line breaks and a
    // doubled backslash arrives as one. None of them starts or ends with a line break. The id
    // repeats the number in the title, so an example added in the middle means renumbering both.
    static const QList<Example> list = {
        {QStringLiteral("1"), QStringLiteral("1. 标题"), QStringLiteral("## 二级标题\n### 三级标题"),
         QStringLiteral("# 号数量代表层级（1–6），# 后必须留一个空格")},
        {QStringLiteral("2"), QStringLiteral("2. 强调"), QStringLiteral("**加粗**  *斜体*  ~~删除线~~"),
         QStringLiteral("加粗用 **文字**，斜体用 *文字*，删除线用 ~~文字~~")},
        {QStringLiteral("3"), QStringLiteral("3. 任务清单"), QStringLiteral("- [ ] 未完成\n- [x] 已完成"),
         QStringLiteral("无序列表用 - 或 *，有序列表用 1. 2. 3.，缩进 2 空格嵌套子项")},
        {QStringLiteral("4"), QStringLiteral("4. 链接"), QStringLiteral("[显示文字](https://example.com)"),
         QStringLiteral("[] 内是显示文字，() 内是网址")},
        {QStringLiteral("5"), QStringLiteral("5. 图片"), QStringLiteral("![图片说明](图片路径或URL)"),
         QStringLiteral("比链接多一个 ! 前缀，[] 内是说明文字")},
        {QStringLiteral("6"), QStringLiteral("6. 引用"), QStringLiteral("> 这是一段引用文字"),
         QStringLiteral("行首加 > 即可，多行引用每行都要加 >")},
        {QStringLiteral("7"), QStringLiteral("7. 代码块"), QStringLiteral("```swift\nlet x = 1\n```"),
         QStringLiteral("用三个反引号围起来，可指定语言（如 swift）做高亮")},
        {QStringLiteral("8"), QStringLiteral("8. 分割线"), QStringLiteral("---"),
         QStringLiteral("三个或更多 - 单独成行，用来分隔内容")},
        {QStringLiteral("9"), QStringLiteral("9. 表格"), QStringLiteral("| 姓名 | 年龄 |\n|------|------|\n| 林舟 | 18 |"),
         QStringLiteral("用 | 分列，用 --- 区分表头。:--- 左对齐，---: 右对齐，:--: 居中")},
        {QStringLiteral("10"), QStringLiteral("10. 转义"), QStringLiteral("\\*这不会变成斜体\\*"),
         QStringLiteral("反斜杠 \\ 让符号原样显示，不被当语法解析")},
        {QStringLiteral("11"), QStringLiteral("11. 换行与 HTML 扩展"),
         QStringLiteral("<u>下划线</u>  x<sup>2</sup>  H<sub>2</sub>O"),
         QStringLiteral("段落间空一行才真正分段；下划线、上下标需要 HTML 标签")},
    };
    return list;
}

} // namespace MarkdownCheatsheetContent
