#pragma once

#include "AI/Reviews/ReviewActions.h"

#include <QAbstractButton>

class DSMotion;
class ReviewLauncherModel;

// One style of the launcher's popup: its tinted tile, title and subtitle; the row under
// the pointer is tinted too. A click picks the style.
class ReviewStyleRow : public QAbstractButton {
    Q_OBJECT
public:
    ReviewStyleRow(ReviewLauncherModel &model, ReviewStyle style, QWidget *parent = nullptr);

    ReviewStyle style() const { return m_style; }
    QSize sizeHint() const override;
    // How far the hover tint has faded in, 0 to 1.
    qreal hoverLevel() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    ReviewLauncherModel &m_model;
    const ReviewStyle m_style;
    DSMotion *m_hover;
};
