/*
 * Holds what the composer needs around an AI action: the texts to show for it, how its answer is
 * merged into the input, and the date line for the greeting. The functions keep no state between
 * calls. A new action needs an entry in all(), a case in both switches and a decision in
 * keepsOriginal().
 */
#include "Editor/DayFeed/ComposerAIAction.h"

#include "Core/Extensions/TextKit.h"

namespace ComposerAIActions {

const QList<ComposerAIAction> &all()
{
    static const QList<ComposerAIAction> actions{ComposerAIAction::organize,  ComposerAIAction::polish,
                                                 ComposerAIAction::expand,    ComposerAIAction::summarize,
                                                 ComposerAIAction::translate, ComposerAIAction::greeting};
    return actions;
}

Presentation presentation(ComposerAIAction action)
{
    // Shared by the three actions for which keepsOriginal() is true; the hint promises what that
    // function reports, so the two have to change together.
    const QString replaces = QStringLiteral("替换输入，并保留原文");
    switch (action) {
    case ComposerAIAction::organize:
        return {QStringLiteral("text.justify.left"), QStringLiteral("整理成笔记"), replaces,
                QStringLiteral("已整理成笔记")};
    case ComposerAIAction::polish:
        return {QStringLiteral("wand.and.stars"), QStringLiteral("润色表达"), replaces, QStringLiteral("已润色")};
    case ComposerAIAction::expand:
        return {QStringLiteral("text.badge.plus"), QStringLiteral("扩写细节"), replaces, QStringLiteral("已扩写")};
    case ComposerAIAction::summarize:
        return {QStringLiteral("text.badge.minus"), QStringLiteral("追加摘要"),
                QStringLiteral("在当前内容下方追加摘要"), QStringLiteral("已追加摘要")};
    case ComposerAIAction::translate:
        return {QStringLiteral("globe"), QStringLiteral("追加翻译"), QStringLiteral("在当前内容下方追加译文"),
                QStringLiteral("已追加翻译")};
    case ComposerAIAction::greeting:
        return {QStringLiteral("sun.max"), QStringLiteral("每日问候"), QStringLiteral("生成一段温暖的每日问候"),
                QStringLiteral("已生成问候")};
    }
    return {};
}

bool keepsOriginal(ComposerAIAction action)
{
    return action == ComposerAIAction::organize || action == ComposerAIAction::polish
        || action == ComposerAIAction::expand;
}

std::optional<QString> appliedText(ComposerAIAction action, const QString &answer, const QString &captured)
{
    const QString trimmed = TextKit::trimWhitespaceAndNewlines(answer);
    // An answer of nothing but white space yields no text, so the caller can tell it from a result
    // and need not overwrite the input.
    if (trimmed.isEmpty())
        return std::nullopt;
    switch (action) {
    // The captured text stays in front unchanged: "abc" with the answer "x" becomes "abc", a blank
    // line, a rule, the heading and "x".
    case ComposerAIAction::summarize: return captured + QStringLiteral("\n\n---\n## 摘要\n") + trimmed;
    case ComposerAIAction::translate: return captured + QStringLiteral("\n\n---\n## 翻译\n") + trimmed;
    case ComposerAIAction::organize:
    case ComposerAIAction::polish:
    case ComposerAIAction::expand:
    case ComposerAIAction::greeting: return trimmed;
    }
    return std::nullopt;
}

int weekOfYear(const QDate &date, Qt::DayOfWeek firstDayOfWeek)
{
    const QDate newYear(date.year(), 1, 1);
    // Days of week 1 that lie before 1 January.
    const int lead = (newYear.dayOfWeek() - int(firstDayOfWeek) + 7) % 7;
    // With that lead of 1, 6 January gives (5 + 1) / 7 + 1 = 1 and 7 January, a Sunday, gives (6 +
    // 1) / 7 + 1 = 2.
    return (date.dayOfYear() - 1 + lead) / 7 + 1;
}

QString greetingDateLine(const QDate &today, const QLocale &locale)
{
    // The day is spelled in Chinese whatever `locale` is; `locale` only decides on which day a
    // week starts.
    const QString day = QLocale(QLocale::Chinese, QLocale::China).toString(today, QStringLiteral("yyyy年M月d日 dddd"));
    return QStringLiteral("今天是") + day + QStringLiteral("，今年第")
        + QString::number(weekOfYear(today, locale.firstDayOfWeek())) + QStringLiteral("周。");
}

} // namespace ComposerAIActions
