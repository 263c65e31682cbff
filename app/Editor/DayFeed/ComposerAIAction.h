#pragma once

#include <QDate>
#include <QList>
#include <QLocale>
#include <QString>

// The composer's six one-click AI actions, in the order of the popover's rows: three that
// rewrite the text and keep what they replaced, two that append under a heading, and the
// daily greeting that replaces everything.
enum class ComposerAIAction { organize, polish, expand, summarize, translate, greeting };

namespace ComposerAIActions {

// What the popover shows for an action and what the composer says when it succeeded.
struct Presentation {
    QString symbol;     // icon name of the design system
    QString title;      // "整理成笔记"
    QString subtitle;   // "替换输入，并保留原文"
    QString doneStatus; // "已整理成笔记"
};

const QList<ComposerAIAction> &all();
Presentation presentation(ComposerAIAction action);

// Rewrites keep the text they replaced; appends and the greeting do not.
bool keepsOriginal(ComposerAIAction action);

// The composer text after the answer arrived, or nothing when the answer is blank (then
// the composer stays as it is). `captured` is the text sent with the request.
std::optional<QString> appliedText(ComposerAIAction action, const QString &answer, const QString &captured);

// The line the greeting is written from, e.g. "今天是2026年5月26日 星期二，今年第22周。".
// Weeks start on the locale's first day of the week; week 1 holds 1 January.
QString greetingDateLine(const QDate &today, const QLocale &locale = QLocale());
int weekOfYear(const QDate &date, Qt::DayOfWeek firstDayOfWeek);

} // namespace ComposerAIActions
