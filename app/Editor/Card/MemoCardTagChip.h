#pragma once

#include <QAbstractButton>
#include <QColor>
#include <functional>

// One visible tag on a card: "🏷️" and the tag in the tag's colour on a rounded chip
// tinted with it. The whole chip is the click target; it takes no keyboard focus.
class MemoCardTagChip : public QAbstractButton {
    Q_OBJECT
public:
    // `fontSize` is the tag's size; the glyph is a point smaller. `color` reads the tag's colour
    // in the theme in force.
    MemoCardTagChip(const QString &tag, std::function<QColor()> color, qreal fontSize, QWidget *parent = nullptr);

    const QString &tag() const { return m_tag; }
    qreal fontSize() const { return m_fontSize; }
    // Measures the chips' glyph at a tag size ahead of the first chip.
    static void measureGlyph(qreal fontSize);
    // The fonts of the tag and of its glyph at a tag size.
    static QFont tagFont(qreal fontSize);
    static QFont glyphFont(qreal fontSize);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_tag;
    std::function<QColor()> m_color;
    qreal m_fontSize;
};
