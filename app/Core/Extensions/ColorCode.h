#pragma once

#include <QColor>
#include <QString>
#include <optional>

// Six-digit hexadecimal colour codes ("#FF8800": red, green, blue) as tag colours, the
// design system's palettes and the editors' colour preview store them. Two readers with
// deliberately different rules; they agree on well-formed codes and differ on odd input.
namespace ColorCode {

// For colours of the views (design system palettes, tag colours in the sidebar and on
// memo cards): forgiving. Punctuation and spaces around the six characters are
// dropped ("##FF8800!" reads), and digits are read up to the first non-hexadecimal one
// ("12zz34" reads as 0x12).
std::optional<QColor> fromHexLenient(const QString &text);

// For colours set as text attributes in the editors' documents (the inline colour preview,
// tag highlighting): exact.
// Only white space around one optional "#", then six characters that are a base-16 number
// with an optional sign; anything else yields nothing.
std::optional<QColor> fromHexStrict(const QString &text);

} // namespace ColorCode
