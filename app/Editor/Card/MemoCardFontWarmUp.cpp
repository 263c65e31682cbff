#include "Editor/Card/MemoCardFontWarmUp.h"

#include "DesignSystem/DSFonts.h"
#include "Editor/Card/MemoCardTagChip.h"

#include <QFontMetricsF>
#include <QTimer>

namespace {

// Latin letters, a digit, Chinese characters and punctuation and the tags' emoji: each
// script's font file.
const QString sample = QStringLiteral("Aa0 中文，。\U0001F3F7\uFE0F");

} // namespace

void MemoCardFontWarmUp::startOnce(QObject *owner, qreal bodySize, qreal tagSize)
{
    // Fonts are cached per thread, and the main thread is the one that builds cards.
    thread_local bool started = false;
    if (std::exchange(started, true))
        return;
    (new MemoCardFontWarmUp(cardFonts(bodySize, tagSize), tagSize, owner))->start();
}

MemoCardFontWarmUp::MemoCardFontWarmUp(QList<QFont> fonts, qreal tagSize, QObject *parent)
    : QObject(parent), m_pending(std::move(fonts)), m_tagSize(tagSize)
{
}

QList<QFont> MemoCardFontWarmUp::cardFonts(qreal bodySize, qreal tagSize)
{
    return {
        DS::Fonts::reading(bodySize),
        DS::Fonts::readingWeight(bodySize, QFont::Bold),
        DS::Fonts::ui(tagSize),
        DS::Fonts::serif(14, QFont::DemiBold), // day headers
        DS::Fonts::mono(10, QFont::Medium),    // the card's time
        DS::Fonts::ui(10),
        DS::Fonts::ui(11),
        DS::Fonts::ui(12),
        DS::Fonts::ui(12, QFont::Medium),
        DS::Fonts::ui(12, QFont::DemiBold),
    };
}

void MemoCardFontWarmUp::start()
{
    if (isFinished()) {
        deleteLater();
        return;
    }
    QTimer::singleShot(0, this, &MemoCardFontWarmUp::loadNext);
}

void MemoCardFontWarmUp::loadNext()
{
    const QFont font = m_pending.takeFirst();
    QFontMetricsF(font).horizontalAdvance(sample);
    if (m_pending.isEmpty())
        MemoCardTagChip::measureGlyph(m_tagSize);
    start();
}
