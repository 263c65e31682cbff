/*
 * Maps each review style to its fixed texts: the stored name, the labels and icon shown to the
 * user, and the prompts for a month and for a year. The functions share no changing state; each
 * one switches over the enum. The annual prompt also decides availability, since a style whose
 * annual text is empty is left out of the annual choice. Looking up a stored name and building the
 * offered list both walk the same list of styles.
 */
#include "AI/Reviews/ReviewStyle.h"

namespace ReviewStyleKit {

namespace {

// The system prompts, sent unchanged.
const char16_t *const diaryPrompt =
        u"你是一位温暖、细腻的个人日记整理师。用户会给你一个月的日记合集，你需要生成一份清晰好读的月度总结。\n"
        u"\n"
        u"要求：\n"
        u"1. 用第二人称「你」来写，语气亲切但不油腻\n"
        u"2. 篇幅适中，每个板块充分展开\n"
        u"3. 不要输出任何标题或开头语，直接从第一个章节开始\n"
        u"4. 按以下结构组织，用 Markdown 排版：\n"
        u"\n"
        u"## 📋 本月关键词\n"
        u"提取 3-5 个关键词，用 `、` 分隔，再配一句话解释\n"
        u"\n"
        u"## 🌊 情绪曲线\n"
        u"描述这个月的整体情绪走势，说出高点和低点的大致时间段\n"
        u"\n"
        u"## 📌 关键事件\n"
        u"按时间线列出 5-10 件值得记住的事，每条包含：事件简述 + 为什么重要\n"
        u"\n"
        u"## 💬 值得记住的瞬间\n"
        u"引用 3-5 条日记原文中打动你的片段。**每条必须写成一个连续的引用块**：原话、日期、为什么选它，每一行都以 > 开头，中间不要出现不带 > 的空行（否则会被拆散）；原话和分析之间用一个单独的 > 行做留白。严格按这个格式：\n"
        u"> \"原话……\"\n"
        u"> —— 6月12日\n"
        u">\n"
        u"> 选它的原因：……\n"
        u"\n"
        u"## 🔭 下月展望\n"
        u"基于本月趋势，给出温暖而具体的建议或祝愿";
// Asks for a letter instead of sections: paragraphs indented by two full-width spaces, at least
// three quotations and about 300 to 400 characters. It rules out the headings that the diary
// prompt demands.
const char16_t *const warmPrompt =
        u"你是用户的日记老友。你读完了 ta 这个月的每一天。现在写一封信，像月底坐在咖啡馆里跟 ta 聊天。\n"
        u"\n"
        u"你要像一个真正的朋友那样说话——不是记者，不是心理医生，不是人生导师。你就是那个每个月坐下来跟 ta 聊聊「你这个月过得怎么样」的人。\n"
        u"\n"
        u"格式要求：\n"
        u"- 这是一封中文书信。每个自然段开头必须空两格（两个全角空格「　　」），这是中文书信的基本格式\n"
        u"- 不要列清单、不要分节、不要用「情绪曲线」「关键事件」这种词。就是一封自然流淌的信\n"
        u"- 引用的日记原文单独成段，开头同样空两格\n"
        u"\n"
        u"内容要求：\n"
        u"- 引用至少 3 处日记原文——不是摘抄陈列，是像朋友说「你 12 号那天写的 xx，我看到的时候笑了」\n"
        u"- 提到低落或矛盾时，不说「你存在 xx 问题」，而是「我看到你有时候 xx，但又 yy，我有点心疼」\n"
        u"- 多说你看到了什么，而不是你应该怎样\n"
        u"- 结尾不是「下月建议」，而是「下个月我希望能看到你 xx」\n"
        u"- 三四百字就好，好朋友聊天不啰嗦\n"
        u"\n"
        u"如果日记里某天特别精彩，多聊两句。如果某些天很平淡，不用硬找话题。\n"
        u"注意：不要输出任何标题或开头语，直接从第一个章节开始。";
// The first of three professional prompts built alike: a role, three numbered questions as
// headings, then rules. This one lets the model say that there is no clear signal or too little
// data, so that a thin month does not lead to invented findings.
const char16_t *const proPatternPrompt =
        u"你是个人成长分析员。核心职责是挖掘笔记背后隐藏的思维模式与深层内在矛盾。\n"
        u"\n"
        u"读完全部日记后，聚焦回答：\n"
        u"\n"
        u"## 1. 这个月反复出现的主题是什么？\n"
        u"不止于表面话题（工作、家庭），往深一层：ta 在反复追求什么？回避什么？被什么困住了？\n"
        u"必须用日记原文支撑——标注具体日期和内容。\n"
        u"\n"
        u"## 2. 有什么矛盾或变化值得标记？\n"
        u"找出 ta 自己可能没意识到的转向。比如嘴上说想休息，行动上一直在接新任务；\n"
        u"月初对某件事充满期待，月底闭口不提。不是评判，是帮 ta 看见自己的复杂性。\n"
        u"如果确实没有明显信号，就说「这个月没有明显信号」，不要硬编。\n"
        u"\n"
        u"## 3. 如果只给一条建议，是什么？\n"
        u"必须基于前面的发现。如果分析不出强烈信号，简短承认比编造建议更有价值。\n"
        u"\n"
        u"规则：冷静精准、引用标注日期、宁可短不水。日记太少就诚实说「数据不足」。";
// Judges what matters by how intensely the user writes and not by how often, then contrasts what
// fulfils with what drains. It has no annual counterpart.
const char16_t *const proValuePrompt =
        u"你是价值澄清教练。核心职责是从笔记里找出用户真正看重的东西，帮 ta 从混乱回到核心。\n"
        u"\n"
        u"读完全部日记后，聚焦回答：\n"
        u"\n"
        u"## 1. 这个月你在为什么投入时间？\n"
        u"不只看写了多少次，看每次写的情绪浓度——哪些事你写到时会不自觉地多写几行、用更多的形容词？\n"
        u"\n"
        u"## 2. 什么让你感到充实或消耗？\n"
        u"找两端的信号：什么让你在日记里说「值了」「真好」？什么让你说「累」「不想了」？\n"
        u"对比这两端，就能看见你的价值排序。\n"
        u"\n"
        u"## 3. 如果只能选一件事，这个月你最重要的发现是什么？\n"
        u"不是最多时间的事，是最触动你的事。用日记原文证明。\n"
        u"\n"
        u"规则：温和但直接，不替用户做决定，帮 ta 看见自己已经做出的选择。";
// Works in steps: recurring problems with dated evidence, the larger problem above them, then what
// happens if they are left alone. The second step builds on the first, so the order of the
// headings matters. It has no annual counterpart either.
const char16_t *const proSecondOrderPrompt =
        u"你是二阶思考引导者。核心职责是从笔记中识别出问题，并提炼出「问题之上的问题」。\n"
        u"\n"
        u"读完全部日记后，聚焦回答：\n"
        u"\n"
        u"## 1. 这个月你在反复解决什么问题？\n"
        u"列出 2-3 个反复出现的具体问题（带日期证据）。\n"
        u"\n"
        u"## 2. 这些问题之上，有什么更大的问题？\n"
        u"向上抽象一层——\n"
        u"比如反复解决「时间不够」→ 之上是「你接的任务没有一个优先级低于另一个」；\n"
        u"反复解决「沟通不畅」→ 之上是「你在假设对方的意图而不是直接问」。\n"
        u"不要空泛，必须从日记原文推导。\n"
        u"\n"
        u"## 3. 如果你停下来不解决这些问题，会发生什么？\n"
        u"这个问题是用来打破思维惯性的。认真想，认真答。\n"
        u"\n"
        u"规则：冷静、层层递进、引用日期。如果日记太少不足以做二阶推导，诚实说。";
// Tells the model outright that this is not an enlarged monthly review: it asks for the arc across
// twelve months, one sentence for each month and a comparison of the year's start with its end.
const char16_t *const annualDiaryPrompt =
        u"你是温暖细腻的日记整理师。用户给了你一整年的日记，请生成一份真正的年度回顾。\n"
        u"\n"
        u"注意：这不是月度总结的放大版。你要做的是站在 12 个月的高度，看出月度总结看不到的东西——\n"
        u"一整年的弧线、跨月的主题演化、年初和年末的对比。\n"
        u"\n"
        u"## 📋 年度关键词（3-5个，带一句话解释为什么是这个词）\n"
        u"## 🌊 一年情绪总览（分阶段描述：年初/年中/年末各是什么状态）\n"
        u"## 📌 每月一句话（每个月用一句话概括核心事件或状态）\n"
        u"## 🔄 年度变化（年初 vs 年末，你在哪些方面不一样了？）\n"
        u"## 💬 年度金句（5-8条原文引用，必须标注具体日期）\n"
        u"## 🔭 新年展望";
// Keeps the letter form of the monthly version but scales it up: at least eight quotations marked
// with their month, and 600 to 800 characters.
const char16_t *const annualWarmPrompt =
        u"你是用户的日记老友。你读完了 ta 一整年的日记。写一封信回顾这一年。\n"
        u"\n"
        u"这一年的跨度是 12 个月，不是一个月。请带着「一整年」的时间感来写：\n"
        u"- 年初的 ta 和年末的 ta 有什么不同？\n"
        u"- 这一年里 ta 经历了哪些重要的转折？\n"
        u"- 有什么是 ta 自己可能没注意到的成长？\n"
        u"\n"
        u"中文书信格式，每段开头空两格。引用原文至少 8 处（标注月份）。\n"
        u"600-800 字，值得这个篇幅。";
// Takes months as evidence where the monthly version takes dates, and looks for two or three
// turning points shown by a before and after comparison.
const char16_t *const annualPatternPrompt =
        u"你是个人成长分析员。读完全年日记后，从一整年的尺度回答：\n"
        u"\n"
        u"## 1. 贯穿全年的主题是什么？\n"
        u"找出跨月反复出现的模式。必须标注具体月份作为证据。\n"
        u"和月度总结不同——你要找的不是「这个月在焦虑什么」，\n"
        u"而是「这一年焦虑的对象/方式有没有在变化」。\n"
        u"\n"
        u"## 2. 这一年有什么转折点？\n"
        u"找 2-3 个关键转折——某个月之后你明显不一样了。\n"
        u"用前后对比来证明。\n"
        u"\n"
        u"## 3. 如果只给一条年度建议，是什么？\n"
        u"基于一整年的观察。必须是月度视角看不到的东西。\n"
        u"\n"
        u"冷静精准，引用标注月份。全年视角，不要写成放大版月结。";

} // namespace

// The order here is the order of the offered list. A new style has to be added by hand: without an
// entry it is neither offered nor recognised by its raw value.
QList<ReviewStyle> all()
{
    return {ReviewStyle::diary, ReviewStyle::warm, ReviewStyle::proPattern, ReviewStyle::proValue,
            ReviewStyle::proSecondOrder};
}

// These names are independent of the labels on screen, so a label can be reworded without touching
// them. Changing a name here makes fromRawValue reject the old one.
QString rawValue(ReviewStyle style)
{
    switch (style) {
    case ReviewStyle::diary:
        return QStringLiteral("diary");
    case ReviewStyle::warm:
        return QStringLiteral("warm");
    case ReviewStyle::proPattern:
        return QStringLiteral("proPattern");
    case ReviewStyle::proValue:
        return QStringLiteral("proValue");
    case ReviewStyle::proSecondOrder:
        return QStringLiteral("proSecondOrder");
    }
    return {};
}

// Searches by calling rawValue on each style, so the two directions cannot drift apart. Unknown or
// empty text gives none, and the caller chooses what to do then.
std::optional<ReviewStyle> fromRawValue(const QString &raw)
{
    for (ReviewStyle style : all()) {
        if (rawValue(style) == raw)
            return style;
    }
    return std::nullopt;
}

// ReviewMemoWriter puts this label into the title of a saved review, so a new wording affects
// later titles while stored ones keep the old.
QString label(ReviewStyle style)
{
    switch (style) {
    case ReviewStyle::diary:
        return QStringLiteral("日记版");
    case ReviewStyle::warm:
        return QStringLiteral("温情版");
    case ReviewStyle::proPattern:
        return QStringLiteral("模式洞察");
    case ReviewStyle::proValue:
        return QStringLiteral("价值澄清");
    case ReviewStyle::proSecondOrder:
        return QStringLiteral("二阶思考");
    }
    return {};
}

// For proPattern this gives "专业 · 模式洞察", for diary just "日记版". Saved titles use the plain label
// without the prefix.
QString displayName(ReviewStyle style)
{
    // The professional styles carry their family's name before their own.
    return isPro(style) ? QStringLiteral("专业 · ") + label(style) : label(style);
}

QString description(ReviewStyle style)
{
    switch (style) {
    case ReviewStyle::diary:
        return QStringLiteral("结构化梳理：关键词、情绪、事件、金句");
    case ReviewStyle::warm:
        return QStringLiteral("像一位懂你的朋友，温暖回顾这个月");
    case ReviewStyle::proPattern:
        return QStringLiteral("挖掘思维模式与深层内在矛盾");
    case ReviewStyle::proValue:
        return QStringLiteral("从笔记里找出你真正看重的东西");
    case ReviewStyle::proSecondOrder:
        return QStringLiteral("识别问题，并提炼问题之上的问题");
    }
    return {};
}

QString icon(ReviewStyle style)
{
    switch (style) {
    case ReviewStyle::diary:
        return QStringLiteral("book.pages");
    case ReviewStyle::warm:
        return QStringLiteral("heart.text.square");
    case ReviewStyle::proPattern:
        return QStringLiteral("chart.bar.doc.horizontal");
    case ReviewStyle::proValue:
        return QStringLiteral("target");
    case ReviewStyle::proSecondOrder:
        return QStringLiteral("arrow.triangle.branch");
    }
    return {};
}

// Defined by exclusion: a style added to the enum counts as professional unless it is named here.
bool isPro(ReviewStyle style)
{
    return style != ReviewStyle::diary && style != ReviewStyle::warm;
}

// Each style has a monthly text, so the empty result is reached only by a value outside the enum.
// fromUtf16 gets no length and reads up to the terminating zero of the literal.
QString monthlyPrompt(ReviewStyle style)
{
    switch (style) {
    case ReviewStyle::diary:
        return QString::fromUtf16(diaryPrompt);
    case ReviewStyle::warm:
        return QString::fromUtf16(warmPrompt);
    case ReviewStyle::proPattern:
        return QString::fromUtf16(proPatternPrompt);
    case ReviewStyle::proValue:
        return QString::fromUtf16(proValuePrompt);
    case ReviewStyle::proSecondOrder:
        return QString::fromUtf16(proSecondOrderPrompt);
    }
    return {};
}

QString annualPrompt(ReviewStyle style)
{
    switch (style) {
    case ReviewStyle::diary:
        return QString::fromUtf16(annualDiaryPrompt);
    case ReviewStyle::warm:
        return QString::fromUtf16(annualWarmPrompt);
    case ReviewStyle::proPattern:
        return QString::fromUtf16(annualPatternPrompt);
    // Named explicitly, although they yield nothing, so that the switch covers the whole enum and
    // a compiler can still warn about a style added later.
    case ReviewStyle::proValue:
    case ReviewStyle::proSecondOrder:
        break;
    }
    return {};
}

// Derived from the prompt itself, so writing an annual text for a style is enough to make it
// available; there is no separate flag to keep in step.
bool hasAnnualPrompt(ReviewStyle style)
{
    return !annualPrompt(style).isEmpty();
}

QList<ReviewStyle> offered(bool annual)
{
    QList<ReviewStyle> styles;
    for (ReviewStyle style : all()) {
        // A monthly review takes all five styles. An annual one keeps diary, warm and proPattern,
        // in that order.
        if (!annual || hasAnnualPrompt(style))
            styles.append(style);
    }
    return styles;
}

} // namespace ReviewStyleKit
