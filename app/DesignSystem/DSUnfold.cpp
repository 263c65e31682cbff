/*
 * Changes a widget's maximum height frame by frame, so that its parent's layout opens or closes
 * the room for it. setUnfolded picks the direction, measures the natural height and starts the
 * motion; apply turns each progress value into a height limit; settle lifts the limit and sets the
 * final visibility.
 */
#include "DesignSystem/DSUnfold.h"

#include "DesignSystem/DSMotion.h"

#include <QLayout>
#include <QWidget>
#include <cmath>

DSUnfold::DSUnfold(QWidget *content)
    : QObject(content), m_content(content),
      m_motion(new DSMotion(content->parentWidget() ? content->parentWidget() : content,
                            content->isVisibleTo(content->parentWidget()) ? 1.0 : 0.0)),
      m_unfolded(content->isVisibleTo(content->parentWidget()))
{
    // The layout follows the motion; nothing else needs a repaint of the parent.
    m_motion->setRepaintsOwner(false);
    connect(m_motion, &DSMotion::valueChanged, this, &DSUnfold::apply);
    connect(m_motion, &DSMotion::finished, this, &DSUnfold::settle);
}

bool DSUnfold::isRunning() const
{
    return m_motion->isRunning();
}

qreal DSUnfold::progress() const
{
    return m_motion->value();
}

void DSUnfold::setUnfolded(bool unfolded, const DS::Animation &animation)
{
    if (unfolded == m_unfolded)
        return;
    m_unfolded = unfolded;
    QWidget *parent = m_content->parentWidget();
    if (unfolded) {
        // Shown with no room first, so the layout gives it its width to measure against.
        if (!m_motion->isRunning())
            m_content->setMaximumHeight(0);
        m_content->show();
        if (parent && parent->layout())
            parent->layout()->activate();
        const int width = m_content->width() > 0 ? m_content->width() : m_content->sizeHint().width();
        m_naturalHeight =
            m_content->hasHeightForWidth() ? m_content->heightForWidth(width) : m_content->sizeHint().height();
    } else if (!m_motion->isRunning()) {
        // Only a widget at rest shows its full height; during a motion the height measured earlier
        // is kept.
        m_naturalHeight = m_content->height();
    }
    m_motion->animateTo(unfolded ? 1.0 : 0.0, animation);
}

void DSUnfold::apply(qreal progress)
{
    // At progress 0.5 a natural height of 120 gives a limit of 60. Negative progress counts as 0,
    // since a maximum height cannot be negative.
    if (m_motion->isRunning())
        m_content->setMaximumHeight(int(std::lround(std::max(0.0, progress) * m_naturalHeight)));
}

void DSUnfold::settle()
{
    // With the limit left on, content that grows later would be cut off at the old height.
    m_content->setMaximumHeight(QWIDGETSIZE_MAX);
    m_content->setVisible(m_unfolded);
}
