#pragma once

#include <QVariantAnimation>
#include <QWidget>

// The "已复制" note of the share card: a check symbol and the word in the success colour,
// faded in and out. It keeps its place in the row while hidden, so nothing moves.
class ShareCardCopiedLabel : public QWidget {
    Q_OBJECT

public:
    explicit ShareCardCopiedLabel(QWidget *parent = nullptr);

    // Fades to shown or hidden; isShown() tells the state it is heading for.
    void setShown(bool shown);
    bool isShown() const { return m_shown; }
    qreal opacity() const { return m_opacity; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool m_shown = false;
    qreal m_opacity = 0;
    QVariantAnimation m_fade;
};
