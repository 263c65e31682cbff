/*
 * Puts PCRE's (*ANY) line-end option before each pattern, the only place it is recognised, and
 * returns nothing for invalid ones.
 */
#include "Core/PatternKit.h"

namespace PatternKit {

std::optional<QRegularExpression> compile(const QString &pattern)
{
    QRegularExpression expression(QStringLiteral("(*ANY)") + pattern,
                                  QRegularExpression::UseUnicodePropertiesOption);
    if (!expression.isValid())
        return std::nullopt;
    expression.optimize();
    return expression;
}

} // namespace PatternKit
