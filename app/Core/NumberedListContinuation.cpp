#include "Core/NumberedListContinuation.h"

#include "Core/Extensions/TextKit.h"
#include "Core/PatternKit.h"

#include <QStringList>

namespace NumberedListContinuation {
namespace {

const std::optional<QRegularExpression> &numberPrefix()
{
    static const std::optional<QRegularExpression> pattern = PatternKit::compile(QStringLiteral("^(\\d+)\\.\\s?"));
    return pattern;
}

struct Item {
    int number = 0;
    QString content; // after the number, "." and at most one white space character
};

// The numbered item `line` starts with, numbered 1 to 99 in ASCII digits.
std::optional<Item> numberedItem(const QString &line)
{
    const auto &pattern = numberPrefix();
    if (!pattern)
        return std::nullopt;
    const QRegularExpressionMatch match = pattern->match(line);
    if (!match.hasMatch())
        return std::nullopt;
    const QString digits = match.captured(1);
    // \d also matches other scripts' digits; only ASCII ones read as a number.
    for (const QChar c : digits) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
    }
    bool ok = false;
    const int number = digits.toInt(&ok);
    if (!ok || number < 1 || number > 99)
        return std::nullopt;
    return Item{number, line.mid(match.capturedEnd(0))};
}

} // namespace

std::optional<Result> continuation(const QString &textAfterNewline)
{
    if (!textAfterNewline.endsWith(u'\n'))
        return std::nullopt;
    const QStringList lines = textAfterNewline.split(u'\n');
    if (lines.size() < 2)
        return std::nullopt;
    const auto item = numberedItem(lines.at(lines.size() - 2));
    if (!item)
        return std::nullopt;
    return Result{item->number + 1, TextKit::trimSpacesAndTabs(item->content).isEmpty()};
}

int nextNumber(const QString &textWithCurrentLine)
{
    const qsizetype lastBreak = textWithCurrentLine.lastIndexOf(u'\n');
    const auto item = numberedItem(textWithCurrentLine.mid(lastBreak + 1));
    return item ? item->number + 1 : 1;
}

} // namespace NumberedListContinuation
