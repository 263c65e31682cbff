#pragma once

#include <QAbstractButton>

class DSMotion;
class QPainter;

// The composer's send button: an arrow in a disc, white on the accent colour when there is
// something to send, faint on the card colour and a little smaller when not. A change of
// readiness pops: size and colours spring to the new look. Held back with something to send
// (a recording or its transcription runs), it is dimmed as the toolbar's disabled buttons are.
class ComposerSendButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit ComposerSendButton(QWidget *parent = nullptr);

    void setReady(bool ready);
    bool isReady() const { return m_ready; }
    // How ready the button looks now: 0 not ready, 1 ready; a pop overshoots past 1.
    qreal readiness() const;
    // The disc's diameter now.
    qreal discDiameter() const;
    // How opaque the whole button draws now.
    qreal drawnOpacity() const;
    QSize sizeHint() const override { return {26, 26}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void paintButton(QPainter &painter) const;

    bool m_ready = false;
    DSMotion *m_readiness;
};
