#pragma once

#include <QAbstractButton>

// The small round cross over an audio cell's corner: a secondary cross on an elevated
// disc with a faint outline. Removes at once, without asking.
class FocusRemoveBadge : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr int side = 15;

    explicit FocusRemoveBadge(QWidget *parent = nullptr);

    QSize sizeHint() const override { return {side + 1, side + 1}; }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;
};
