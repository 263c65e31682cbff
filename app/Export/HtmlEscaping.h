#pragma once

#include <QString>

// The two escapes of exported HTML.
namespace HtmlEscaping {

// "&", "<" and ">" as entities, in that order: text shown as text.
QString angleBrackets(const QString &text);
// angleBrackets plus the double quote: text inside a double-quoted attribute.
QString attribute(const QString &text);

} // namespace HtmlEscaping
