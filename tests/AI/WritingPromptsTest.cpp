/*
 * Compares the instruction text returned by each WritingPrompts function named here with a full
 * copy held in the test, so a change of wording, punctuation or line breaks shows up as a failure.
 */
#include "AI/WritingPrompts.h"

#include <gtest/gtest.h>

namespace {

// The instructions are product text: a changed character changes what users get back.
TEST(WritingPromptsTest, PromptsAreExactlyTheProductTexts)
{
    // Each pair holds the text the function returns now and the text expected of it. The expected
    // side is spelled out again instead of being shared with WritingPrompts, so an intended edit
    // has to be made in both places.
    const std::pair<QString, QString> cases[] = {
        {WritingPrompts::organize(),
         u"你收到一段来自用户个人记录 App 的原始内容。请按以下步骤处理：\n\n1. 先提取关键词：内容少于 200 字提取 5 个，多于 200 字提取 10 个\n2. 根据关键词判断这段内容属于什么场景。常见场景包括但不限于：\n   面试、视频日记、思考、需求分析、产品分析、日常生活记录、\n   写小说、英语学习、聊天记录、故事、旅游记录、公众号文章等\n3. 按照该场景最合适的整理方式处理这段内容\n\n处理原则：\n- 保留所有事实信息，不编造不存在的内容\n- 保留用户的语气和第一人称视角\n- 如果内容是录音转写（口语化、有冗余），过滤掉\"嗯、啊、就是说\"等无意义口语\n- 如果内容已有结构，优化结构而非推翻重写\n- 根据内容特点选择最合适的输出格式（问答/段落/列表/时间线等），不要硬套固定模板\n\n输出格式：\n- 第一行用 # 写一个简洁标题\n- 用 ## 小标题按主题或逻辑分段\n- 只返回整理后的笔记，不要解释你判断的场景或理由"_qs},
        {WritingPrompts::polish(), u"你是一个写作助手。请润色以下文本，保持原意但让表达更流畅、更优雅。只返回润色后的文本，不要添加解释。"_qs},
        {WritingPrompts::expand(), u"你是一个写作助手。请扩写以下文本，添加更多细节和描述，让内容更丰富。只返回扩写后的文本，不要添加解释。"_qs},
        {WritingPrompts::summarize(), u"你是一个写作助手。请用简洁的语言总结以下文本的核心要点。只返回总结，不要添加解释。"_qs},
        {WritingPrompts::translate(),
         u"你是一个翻译助手。请翻译以下文本。如果原文是中文，翻译成英文；如果原文是英文，翻译成中文。只返回翻译结果，不要添加解释。"_qs},
        {WritingPrompts::greeting(),
         u"你是一个温暖、有文采的朋友。根据用户提供的日期信息，写一段简短的每日问候。\n\n要求：\n- 2-4 句话，不要太长\n- 可以包含节气、农历、季节感受、生活小感悟\n- 语气轻松自然，像朋友之间的问候，不要像客服\n- 偶尔可以来个冷笑话或有趣的比喻\n- 不要用\"亲爱的\"、\"您好\"这种正式称呼\n- 只返回问候内容，不要加标题或解释"_qs},
        {WritingPrompts::rewrite(),
         u"你是一个笔记编辑助手。用户会给你原始笔记、当前内容、以及修改要求。\n请严格执行用户要求，保持 Markdown 格式，只返回修改后的完整内容，不要添加解释。\n\n规则：\n- 如果用户要求“在末尾添加/追加/补充”，必须保留当前内容，并把新增内容追加到最后。\n- 如果用户要求介绍某本书、某个概念或某个主题，可以基于你的通用知识生成简明说明。\n- 如果用户要求改写、整理、润色，则在保留核心意思的前提下修改当前内容。\n- 不要把用户的指令当成正文原样插入，除非用户明确要求照抄。"_qs},
    };
    // EXPECT_EQ lets the loop go on after a mismatch, so one run reports every prompt that
    // differs.
    for (const auto &[prompt, expected] : cases)
        EXPECT_EQ(prompt, expected);
}

} // namespace
