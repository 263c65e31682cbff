/*
 * Builds the delete confirmation as a message box that opens without blocking and reports the
 * answer through a callback.
 */
#include "Editor/DayFeed/DayFeedSeams.h"

#include "DesignSystem/DSAlert.h"

namespace DayFeedSeams {

Confirm messageBoxConfirm()
{
    return [](QWidget *parent, const QString &question, std::function<void()> onConfirm) {
        auto *box = new DSAlert(question, QString(), parent);
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->setWindowModality(Qt::WindowModal);
        QAbstractButton *remove = box->addChoice(QStringLiteral("删除"), QMessageBox::DestructiveRole);
        QAbstractButton *cancel = box->addChoice(QStringLiteral("取消"), QMessageBox::RejectRole);
        // Cancel is both the default and the escape choice, so deleting takes a deliberate pick.
        box->setDefaultChoice(cancel);
        box->setEscapeButton(cancel);
        // The handler keeps its own copy of onConfirm, because open() returns before the answer
        // comes.
        QObject::connect(box, &QMessageBox::buttonClicked, box, [box, remove, onConfirm](QAbstractButton *button) {
            if (button == remove && onConfirm)
                onConfirm();
            box->close();
        });
        box->open();
    };
}

} // namespace DayFeedSeams
