#pragma once

#include <QColor>
#include <QWidget>
#include <functional>

// One visible tag on a card: "🏷️" and the tag in the tag's colour on a rounded chip
// tinted with it. The whole chip is the click target.
class MemoCardTagChip : public QWidget {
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

Q_SIGNALS:
    void clicked(const QString &tag);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QString m_tag;
    std::function<QColor()> m_color;
    qreal m_fontSize;
};
