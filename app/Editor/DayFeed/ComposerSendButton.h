#pragma once

#include <QAbstractButton>

// The composer's send button: an arrow in a disc, white on the accent colour when there is
// something to send, faint on the card colour and a little smaller when not.
class ComposerSendButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit ComposerSendButton(QWidget *parent = nullptr);

    void setReady(bool ready);
    bool isReady() const { return m_ready; }
    QSize sizeHint() const override { return {26, 26}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool m_ready = false;
};
