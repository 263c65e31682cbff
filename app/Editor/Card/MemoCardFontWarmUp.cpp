#include "Editor/Card/MemoCardFontWarmUp.h"

#include "DesignSystem/DSEmojiGlyph.h"
#include "DesignSystem/DSFonts.h"

#include <QFontMetricsF>
#include <QTimer>

namespace {

// Latin letters, a digit and Chinese characters and punctuation: each script's font file.
const QString sample = QStringLiteral("Aa0 中文，。");
const QString tagGlyph = QStringLiteral("\U0001F3F7\uFE0F");

} // namespace

void MemoCardFontWarmUp::startOnce(QObject *owner)
{
    // Fonts are cached per thread, and the main thread is the one that builds cards.
    thread_local bool started = false;
    if (std::exchange(started, true))
        return;
    (new MemoCardFontWarmUp(cardFonts(), owner))->start();
}

MemoCardFontWarmUp::MemoCardFontWarmUp(QList<QFont> fonts, QObject *parent)
    : QObject(parent), m_pending(std::move(fonts))
{
}

QList<QFont> MemoCardFontWarmUp::cardFonts()
{
    return {DS::Fonts::ui(13), DS::Fonts::ui(13, QFont::Medium), DS::Fonts::ui(13, QFont::DemiBold),
            DS::Fonts::ui(13, QFont::Bold), DS::Fonts::mono(13)};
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
        DSEmojiGlyph(tagGlyph, DS::Fonts::ui(11)).advance();
    start();
}
