#pragma once

#include "DesignSystem/DSAnimation.h"

#include <QWidget>

class DSMotion;

// A box that unfolds and folds one content widget: the box's height moves between 0 and the
// content's height while the content keeps its full size and its place inside it (the box
// clips it). So only the box's height is laid out on each frame, and every row inside answers
// clicks where it stays. A folded box is hidden, so it takes no room or spacing at all.
class DSUnfoldBox : public QWidget {
    Q_OBJECT
public:
    // Takes the content over; the box starts unfolded.
    explicit DSUnfoldBox(QWidget *content, QWidget *parent = nullptr);

    QWidget *content() const { return m_content; }
    // Where the box is going: open or folded.
    bool isOpen() const { return m_open; }
    // How far the box is unfolded, 0 to 1.
    qreal openness() const;
    bool isMoving() const;

    // Unfolds or folds along `animation`; a fold under way turns from where it is.
    void setOpen(bool open, const DS::Animation &animation);
    // Unfolds or folds at once.
    void setOpenAtOnce(bool open);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;

Q_SIGNALS:
    // A fold has ended shut (the box is hidden now).
    void folded();

protected:
    bool event(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    int contentHeight(int width) const;
    void placeContent();
    void settle();

    QWidget *m_content;
    DSMotion *m_openness;
    bool m_open = true;
};
