/*
 * Spreads the cost of first using the card fonts over several event loop turns by measuring one
 * sample string in each queued font. startOnce() fills the queue from cardFonts() and starts a
 * heap object. From there start() and loadNext() alternate, one font per zero-delay timer, until
 * the queue is empty and the object deletes itself.
 */
#include "Editor/Card/MemoCardFontWarmUp.h"

#include "DesignSystem/DSFonts.h"
#include "Editor/Card/MemoCardHeader.h"
#include "Editor/Card/MemoCardTagChip.h"
#include "Editor/Card/MemoCardTagRow.h"

#include <QFontMetricsF>
#include <QTimer>

namespace {

// Latin letters, a digit, Chinese characters and punctuation and the tags' emoji: each
// script's font file.
const QString sample = QStringLiteral("Aa0 中文，。\U0001F3F7\uFE0F");

} // namespace

void MemoCardFontWarmUp::startOnce(QObject *owner, qreal bodySize, qreal tagFontSize)
{
    // Fonts are cached per thread, and the main thread is the one that builds cards.
    thread_local bool started = false;
    // The flag is set before the work begins, so a second call returns even while fonts are still
    // queued, and its sizes are ignored.
    if (std::exchange(started, true))
        return;
    (new MemoCardFontWarmUp(cardFonts(bodySize, tagFontSize), MemoCardTagRow::chipFontSize(tagFontSize), owner))
        ->start();
}

MemoCardFontWarmUp::MemoCardFontWarmUp(QList<QFont> fonts, qreal chipFontSize, QObject *parent)
    : QObject(parent), m_pending(std::move(fonts)), m_chipFontSize(chipFontSize)
{
}

QList<QFont> MemoCardFontWarmUp::cardFonts(qreal bodySize, qreal tagFontSize)
{
    // The chip fonts use this derived size, while countFont() is given tagFontSize itself.
    const qreal chipSize = MemoCardTagRow::chipFontSize(tagFontSize);
    return {
        DS::Fonts::reading(bodySize),
        DS::Fonts::readingWeight(bodySize, QFont::Bold),
        DS::Fonts::serif(14, QFont::DemiBold), // day headers
        MemoCardHeader::timeFont(),
        MemoCardHeader::moodFont(),
        MemoCardTagChip::tagFont(chipSize),
        MemoCardTagChip::glyphFont(chipSize),
        MemoCardTagRow::countFont(tagFontSize),
        DS::Fonts::ui(10),
        DS::Fonts::ui(11),
        DS::Fonts::ui(12),
        DS::Fonts::ui(12, QFont::Medium),
        DS::Fonts::ui(12, QFont::DemiBold),
    };
}

void MemoCardFontWarmUp::start()
{
    // Both an empty list at the start and the end of the chain arrive here. Because of
    // deleteLater() the object must live on the heap.
    if (isFinished()) {
        deleteLater();
        return;
    }
    QTimer::singleShot(0, this, &MemoCardFontWarmUp::loadNext);
}

void MemoCardFontWarmUp::loadNext()
{
    // The queue must not be empty here; start() checks that before it schedules this call.
    const QFont font = m_pending.takeFirst();
    // The width is thrown away: laying out the sample is what makes the font load.
    QFontMetricsF(font).horizontalAdvance(sample);
    if (m_pending.isEmpty())
        MemoCardTagChip::measureGlyph(m_chipFontSize);
    start();
}
