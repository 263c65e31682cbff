#include "Browser/Trash/TrashHoverButtons.h"

#include "DesignSystem/DSAnimation.h"
#include "DesignSystem/DSButton.h"
#include "DesignSystem/DSColors.h"
#include "DesignSystem/DSMotion.h"
#include "DesignSystem/DSPlainButtonStyle.h"

#include <QHBoxLayout>

TrashHoverButtons::TrashHoverButtons(QWidget *parent)
    : QWidget(parent), m_restore(new DSButton(std::make_unique<DSPlainButtonStyle>(&DS::Colors::accent), this)),
      m_delete(new DSButton(std::make_unique<DSPlainButtonStyle>(&DS::Colors::error), this)),
      m_shown(new DSMotion(this))
{
    m_restore->setSymbol(QStringLiteral("arrow.uturn.backward"), 11);
    m_restore->setToolTip(QStringLiteral("恢复"));
    m_delete->setSymbol(QStringLiteral("xmark.circle"), 11);
    m_delete->setToolTip(QStringLiteral("永久删除"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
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
    connect(m_shown, &DSMotion::finished, this, [this] {
        if (m_leaving)
            hide();
    });
}

qreal TrashHoverButtons::shownLevel() const
{
    return m_shown->value();
}

void TrashHoverButtons::appear()
{
    m_leaving = false;
    setAttribute(Qt::WA_TransparentForMouseEvents, false);
    m_shown->jumpTo(0);
    show();
    raise();
    m_shown->animateTo(1, DS::Anims::hover());
}

void TrashHoverButtons::disappear()
{
    if (isHidden() || m_leaving)
        return;
    m_leaving = true;
    setAttribute(Qt::WA_TransparentForMouseEvents, true);
    m_shown->animateTo(0, DS::Anims::hover());
    if (!m_shown->isRunning())
        hide();
}
