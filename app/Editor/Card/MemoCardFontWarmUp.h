#pragma once

#include <QFont>
#include <QList>
#include <QObject>

// Loads the fonts memo cards draw with, one per turn of the event loop, while the first
// timeline loads: the first cards would otherwise open, parse and measure every font file in
// the one turn that builds them. It ends by itself after the last font.
class MemoCardFontWarmUp : public QObject {
public:
    // Starts once per thread; later calls find the work done or under way.
    static void startOnce(QObject *owner, qreal bodySize, qreal tagFontSize);

    // `chipFontSize`: the tag chips' size, whose glyph is measured last.
    MemoCardFontWarmUp(QList<QFont> fonts, qreal chipFontSize, QObject *parent = nullptr);
    void start();
    bool isFinished() const { return m_pending.isEmpty(); }

    // The designs, weights and sizes the feed's cards and day headers draw with.
    static QList<QFont> cardFonts(qreal bodySize, qreal tagFontSize);

private:
    void loadNext();

    QList<QFont> m_pending;
    qreal m_chipFontSize;
};
