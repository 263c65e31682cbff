#include "Editor/DayFeed/DayFeedSeams.h"

#include <QMessageBox>
#include <QPushButton>

namespace DayFeedSeams {

Confirm messageBoxConfirm()
{
    return [](QWidget *parent, const QString &question, std::function<void()> onConfirm) {
        auto *box = new QMessageBox(QMessageBox::Warning, QString(), question, QMessageBox::NoButton, parent);
        box->setTextFormat(Qt::PlainText);
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->setWindowModality(Qt::WindowModal);
        QPushButton *remove = box->addButton(QStringLiteral("删除"), QMessageBox::DestructiveRole);
        box->addButton(QStringLiteral("取消"), QMessageBox::RejectRole);
        QObject::connect(box, &QMessageBox::buttonClicked, box, [box, remove, onConfirm](QAbstractButton *button) {
            if (button == remove && onConfirm)
                onConfirm();
            box->close();
        });
        box->open();
    };
}

} // namespace DayFeedSeams
