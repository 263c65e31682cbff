/*
 * Holds two buttons whose opacity follows one motion between 0 and 1. appear() restarts that
 * motion from 0, and disappear() runs it back and hides the box at its end. m_leaving tells the
 * two directions apart, for the end of the motion as well as for repeated calls. Clicks are only
 * passed on as signals, so the owner decides which entry they concern.
 */
#include "Browser/Trash/TrashHoverButtons.h"

#include "Browser/Trash/TrashRowButtonStyle.h"
#include "DesignSystem/DSAnimation.h"
#include "DesignSystem/DSButton.h"
#include "DesignSystem/DSColors.h"
#include "DesignSystem/DSMotion.h"

#include <QHBoxLayout>

TrashHoverButtons::TrashHoverButtons(QWidget *parent)
    : QWidget(parent), m_restore(new DSButton(std::make_unique<TrashRowButtonStyle>(&DS::Colors::accent), this)),
      m_delete(new DSButton(std::make_unique<TrashRowButtonStyle>(&DS::Colors::error), this)),
      m_shown(new DSMotion(this))
{
    m_restore->setSymbol(QStringLiteral("arrow.uturn.backward"), TrashRowButtonStyle::symbolSize);
    m_restore->setToolTip(QStringLiteral("恢复"));
    m_delete->setSymbol(QStringLiteral("xmark.circle"), TrashRowButtonStyle::symbolSize);
    m_delete->setToolTip(QStringLiteral("永久删除"));
    // They go with their row, so they never hold the keyboard focus.
    m_restore->setFocusPolicy(Qt::NoFocus);
    m_delete->setFocusPolicy(Qt::NoFocus);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    // The symbols stand about 8 points apart; their targets nearly touch.
    row->setSpacing(2);
    row->addWidget(m_restore);
    row->addWidget(m_delete);
    connect(m_restore, &DSButton::clicked, this, &TrashHoverButtons::restoreClicked);
    connect(m_delete, &DSButton::clicked, this, &TrashHoverButtons::deleteClicked);
    adjustSize();
    // The buttons paint their own fade; the box itself draws nothing.
    m_shown->setRepaintsOwner(false);
    connect(m_shown, &DSMotion::valueChanged, this, [this](qreal shown) {
        m_restore->setOpacity(shown);
        m_delete->setOpacity(shown);
    });
    // The motion also finishes after fading in, so the box is hidden only when it was on its way
    // out.
    connect(m_shown, &DSMotion::finished, this, [this] {
        if (m_leaving)
            hide();
    });
}

void TrashHoverButtons::leaveEvent(QEvent *event)
{
    QWidget::leaveEvent(event);
    Q_EMIT pointerLeft();
}

qreal TrashHoverButtons::shownLevel() const
{
    return m_shown->value();
}

void TrashHoverButtons::appear()
{
    // Cleared before the motion is touched, so that the end of an interrupted fade-out cannot hide
    // the buttons again.
    m_leaving = false;
    setAttribute(Qt::WA_TransparentForMouseEvents, false);
    m_shown->jumpTo(0);
    show();
    raise();
    m_shown->animateTo(1, DS::Anims::hover());
}

void TrashHoverButtons::disappear()
{
    // A second call during the fade-out must not start it anew.
    if (isHidden() || m_leaving)
        return;
    m_leaving = true;
    setAttribute(Qt::WA_TransparentForMouseEvents, true);
    m_shown->animateTo(0, DS::Anims::hover());
    // Covers a motion that is already over when animateTo() returns, so that hiding does not
    // depend on a later signal.
    if (!m_shown->isRunning())
        hide();
}
