/*
 * Turns a memo rewrite into one chat request: refineMessage() lays out the three texts under fixed
 * headings, and refine() sends them with the rewrite prompt.
 */
#include "AI/AIBeautifier.h"

#include "AI/WritingPrompts.h"

AIBeautifier::AIBeautifier(const AIConfig &config, TimerKit::Scheduler scheduler)
    : m_service(config, std::move(scheduler))
{
}

QFuture<QString> AIBeautifier::refine(const QString &original, const QString &current, const QString &instruction,
                                      const CancellationToken &cancellation) const
{
    return m_service.chat(WritingPrompts::rewrite(), refineMessage(original, current, instruction), 2048, cancellation);
}

QString AIBeautifier::refineMessage(const QString &original, const QString &current, const QString &instruction)
{
    // The closing sentence asks for Markdown alone because refine() hands the answer on
    // unprocessed, so an introduction by the model would reach the caller as text.
    return QStringLiteral("【原始笔记】\n") + original + QStringLiteral("\n\n【当前内容】\n")
           + (current.isEmpty() ? original : current) + QStringLiteral("\n\n【用户要求】\n") + instruction
           + QStringLiteral("\n\n请根据用户要求修改当前内容，只返回修改后的 Markdown。");
}
