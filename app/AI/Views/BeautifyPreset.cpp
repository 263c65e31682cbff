/*
 * Turns a fixed table of titles and instructions into one list, built on the first call and then
 * shared by reference with later callers.
 */
#include "AI/Views/BeautifyPreset.h"

#include <utility>

const QList<BeautifyPreset> &BeautifyPreset::builtIn()
{
    static const QList<BeautifyPreset> presets = [] {
        const std::pair<const char *, const char *> table[] = {
            {"整理成笔记", "整理成笔记：把零散内容整理成标题、小节和列表。"},
            {"润色表达", "润色表达：保持原意，让文字更顺、更自然。"},
            {"扩写细节", "扩写细节：补充背景、细节和表达，让内容更完整。"},
            {"提炼摘要", "提炼摘要：提取核心要点，生成简短摘要。"},
            {"提炼行动项", "提炼行动项：从内容里找出待办、下一步和决策事项。"},
            {"改成清单", "改成清单：把段落改成项目符号列表。"},
            {"改成日报", "改成日报：整理成今日完成、问题、明日计划。"},
            {"改成会议纪要", "改成会议纪要：整理成结论、讨论点、待办和负责人。"},
            {"生成标题", "生成标题：只生成一个更合适的标题。"},
            {"重点加粗", "重点加粗：保留原文，只把关键词和重点加粗。"},
            {"中英翻译", "中英翻译：中文转英文，英文转中文。"},
            {"压缩变短", "压缩变短：删掉啰嗦表达，保留重点。"},
            {"保持原意重新排版", "保持原意重新排版：只做 Markdown 排版，不改内容。"},
        };
        QList<BeautifyPreset> list;
        // The number is the list's size before the append plus one, so the first row gets 1 and
        // the table's order decides the rest. Moving a row changes its number and therefore its
        // id().
        for (const auto &[presetTitle, presetInstruction] : table)
            list.append({int(list.size()) + 1, QString::fromUtf8(presetTitle), QString::fromUtf8(presetInstruction)});
        return list;
    }();
    return presets;
}
