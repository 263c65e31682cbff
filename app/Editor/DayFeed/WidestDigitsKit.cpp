/*
 * Finds a font's widest digit by measuring all ten.
 */
#include "Editor/DayFeed/WidestDigitsKit.h"

#include <QFontMetricsF>

namespace WidestDigitsKit {

QString digits(const QFont &font, int count)
{
    const QFontMetricsF metrics(font);
    QChar widest = u'0';
    for (char16_t digit = u'1'; digit <= u'9'; ++digit) {
        // A tie keeps the earlier digit, so digits of equal width give zeros.
        if (metrics.horizontalAdvance(QChar(digit)) > metrics.horizontalAdvance(widest))
            widest = QChar(digit);
    }
    return QString(count, widest);
}

} // namespace WidestDigitsKit
