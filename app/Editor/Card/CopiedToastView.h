#pragma once

#include <QVariantAnimation>
#include <QWidget>

class CopiedToast;

// The drawn "已复制" capsule over a card: centred, 10 points below the card's top edge,
// moving in from the top with a fade while the toast is visible. Takes no clicks; follows
// the card's width.
class CopiedToastView : public QWidget {
    Q_OBJECT
public:
    static constexpr int topSpacing = 10;

    CopiedToastView(CopiedToast *toast, QWidget *card);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void follow(bool visible);
    void place();
    QFont textFont() const;

    QWidget *m_card;
    // 0 hidden above its place, 1 shown in place.
    qreal m_progress = 0;
    QVariantAnimation m_transition;
};
