/*
 * Builds fonts from a design, a size and, where given, a weight: the public helpers each pass
 * their design to a make() overload, so families and size conversion stay in one place.
 */
#include "DesignSystem/DSFonts.h"

#include <QStringList>

namespace DS::Fonts {
namespace {

enum class Design { standard, monospaced, serif };

// Leaves the weight unset, so it stays that of the application's default font.
QFont make(Design design, qreal size)
{
    QFont font;
    switch (design) {
    case Design::standard:
        // Order matters: the first family draws Latin too, and the second fills in where the first
        // is missing.
        font.setFamilies({QStringLiteral("Noto Sans CJK SC"), QStringLiteral("Noto Sans")});
        font.setStyleHint(QFont::SansSerif);
        break;
    case Design::monospaced:
        font.setFamilies({QStringLiteral("Noto Sans Mono CJK SC"), QStringLiteral("Noto Sans Mono")});
        font.setStyleHint(QFont::Monospace);
        font.setFixedPitch(true);
        break;
    case Design::serif:
        font.setFamilies({QStringLiteral("Noto Serif CJK SC"), QStringLiteral("Noto Serif")});
        font.setStyleHint(QFont::Serif);
        break;
    }
    // A size of 16 becomes 12 points; it must be above zero, as Qt rejects others.
    font.setPointSizeF(size * 72.0 / 96.0);
    return font;
}

QFont make(Design design, qreal size, QFont::Weight weight)
{
    QFont font = make(design, size);
    font.setWeight(weight);
    return font;
}

} // namespace

QFont ui(qreal size, QFont::Weight weight) { return make(Design::standard, size, weight); }
QFont mono(qreal size, QFont::Weight weight) { return make(Design::monospaced, size, weight); }
QFont serif(qreal size, QFont::Weight weight) { return make(Design::serif, size, weight); }
QFont reading(qreal size) { return make(Design::standard, size); }
QFont readingWeight(qreal size, QFont::Weight weight) { return make(Design::standard, size, weight); }

} // namespace DS::Fonts
