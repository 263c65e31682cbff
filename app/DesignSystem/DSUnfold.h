#pragma once

#include "DesignSystem/DSAnimation.h"

#include <QObject>

class DSMotion;
class QWidget;

// Unfolds a widget below a row to its natural height, or folds it away, along one of the
// design's animations: the room the layout gives it grows from nothing (or shrinks to
// nothing, after which it hides), one layout step per frame, and what does not fit yet is
// cut off at its bottom. Asked while its parent is hidden, it lands at once.
class DSUnfold : public QObject {
    Q_OBJECT
public:
    explicit DSUnfold(QWidget *content);

    void setUnfolded(bool unfolded, const DS::Animation &animation);
    bool isUnfolded() const { return m_unfolded; }
    bool isRunning() const;
    // 0 folded, 1 unfolded.
    qreal progress() const;

private:
    void apply(qreal progress);
    void settle();

    QWidget *m_content;
    DSMotion *m_motion;
    bool m_unfolded;
    int m_naturalHeight = 0;
};
