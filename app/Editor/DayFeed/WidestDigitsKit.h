#pragma once

#include <QFont>
#include <QString>

// The room a number takes in a font whose digits differ in width: a place kept for a number
// of up to so many digits is measured with the widest digit in every place.
namespace WidestDigitsKit {

// `count` times the digit of `font` that takes the most room.
QString digits(const QFont &font, int count);

} // namespace WidestDigitsKit
