/*
 * Opens a window-modal alert about dropping edits and returns at once with the alert and its
 * discard button, not waiting for an answer.
 */
#include "Core/Ui/DiscardQuestion.h"

#include "DesignSystem/DSAlert.h"

#include <QAbstractButton>
#include <QMessageBox>

DiscardQuestion DiscardQuestion::open(const QString &title, const QString &message, QWidget *parent)
{
    auto *alert = new DSAlert(title, message, parent);
    // The alert deletes itself on closing, since this function returns earlier.
    alert->setAttribute(Qt::WA_DeleteOnClose);
    alert->setWindowModality(Qt::WindowModal);
    QAbstractButton *discard = alert->addChoice(QStringLiteral("放弃修改"), QMessageBox::DestructiveRole);
    QAbstractButton *keep = alert->addChoice(QStringLiteral("继续编辑"), QMessageBox::RejectRole);
    alert->setDefaultChoice(keep);
    alert->setEscapeButton(keep);
    alert->open();
    return {alert, discard};
}
