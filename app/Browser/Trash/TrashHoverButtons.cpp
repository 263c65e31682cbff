#include "Browser/Trash/TrashHoverButtons.h"

#include "DesignSystem/DSButton.h"
#include "DesignSystem/DSColors.h"
#include "DesignSystem/DSPlainButtonStyle.h"

#include <QHBoxLayout>

TrashHoverButtons::TrashHoverButtons(QWidget *parent)
    : QWidget(parent)
    , m_restore(new DSButton(std::make_unique<DSPlainButtonStyle>(&DS::Colors::accent), this))
    , m_delete(new DSButton(std::make_unique<DSPlainButtonStyle>(&DS::Colors::error), this))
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
}
