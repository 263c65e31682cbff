#pragma once

#include <QColor>
#include <QImage>
#include <QRect>
#include <algorithm>
#include <cstdlib>

// Whether a strike line shows in a drawing of text, judged as the eye does: a row of ink
// that runs across the whole text and, for much of its length, crosses what would be
// background without the line. A line that lies on the glyphs' own strokes is drawn but
// not seen.
namespace StrikeLineProbe {

inline bool isInk(const QImage &image, int x, int y, const QColor &background)
{
    const QColor pixel = image.pixelColor(x, y);
    const int difference = std::max({std::abs(pixel.red() - background.red()),
                                      std::abs(pixel.green() - background.green()),
                                      std::abs(pixel.blue() - background.blue())});
    return difference > 32;
}

// `struck` and `plain` are the same text drawn at the same place with and without the
// strike (colours may differ); `band` is one line of it, from where the text starts to
// past where it ends, on background at its right end. Gives the share of the text's width
// in which the best row running across the whole text of `struck` crosses background in
// `plain`: 0 when no row runs across it.
inline double visibleShare(const QImage &struck, const QImage &plain, const QRect &band)
{
    const QRect area = band.intersected(struck.rect()).intersected(plain.rect());
    if (area.isEmpty())
        return 0;
    const QColor background = struck.pixelColor(area.right(), area.top());
    int left = area.right() + 1;
    int right = area.left() - 1;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (isInk(struck, x, y, background)) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
    if (left > right)
        return 0;
    const int width = right - left + 1;
    double best = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        int across = 0;
        int seen = 0;
        for (int x = left; x <= right; ++x) {
            if (!isInk(struck, x, y, background))
                continue;
            ++across;
            if (!isInk(plain, x, y, background))
                ++seen;
        }
        if (across >= width * 0.95)
            best = std::max(best, double(seen) / width);
    }
    return best;
}

} // namespace StrikeLineProbe
