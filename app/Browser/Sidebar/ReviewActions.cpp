/*
 * Keeps the one registered ReviewActions pointer and the fixed facts about each review style: its
 * texts, its symbol, and whether it is pro or has an annual prompt. all() sets the order, and
 * offered() filters that list without reordering it.
 */
#include "Browser/Sidebar/ReviewActions.h"

namespace {
// A plain pointer that shared() hands out unchecked: the registered object has to outlive its
// registration.
ReviewActions *registeredActions = nullptr;
} // namespace

ReviewActions *ReviewActions::shared()
{
    return registeredActions;
}

void ReviewActions::setShared(ReviewActions *actions)
{
    registeredActions = actions;
}

namespace ReviewStyleKit {

QList<ReviewStyle> all()
{
    return {ReviewStyle::diary, ReviewStyle::warm, ReviewStyle::proPattern, ReviewStyle::proValue,
            ReviewStyle::proSecondOrder};
}

QString displayName(ReviewStyle style)
{
    switch (style) {
    case ReviewStyle::diary:
        return QStringLiteral("日记版");
    case ReviewStyle::warm:
        return QStringLiteral("温情版");
    case ReviewStyle::proPattern:
        return QStringLiteral("专业 · 模式洞察");
    case ReviewStyle::proValue:
        return QStringLiteral("专业 · 价值澄清");
    case ReviewStyle::proSecondOrder:
        return QStringLiteral("专业 · 二阶思考");
    }
    // Reached only by a value outside the enum. With no default label above, a compiler that
    // checks switches can point out a newly added style.
    return {};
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

bool isPro(ReviewStyle style)
{
    // Defined by exclusion: a style added to the enum counts as pro unless it is named here.
    return style != ReviewStyle::diary && style != ReviewStyle::warm;
}

bool hasAnnualPrompt(ReviewStyle style)
{
    // Defined by inclusion: a new style stays out of the annual list until it is added here.
    return style == ReviewStyle::diary || style == ReviewStyle::warm || style == ReviewStyle::proPattern;
}

QList<ReviewStyle> offered(bool annual)
{
    QList<ReviewStyle> styles;
    for (ReviewStyle style : all()) {
        // Monthly gives all five styles; annual gives diary, warm and proPattern.
        if (!annual || hasAnnualPrompt(style))
            styles.append(style);
    }
    return styles;
}

} // namespace ReviewStyleKit
