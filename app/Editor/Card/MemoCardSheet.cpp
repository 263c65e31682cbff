#include "Editor/Card/MemoCardSheet.h"

#include "Core/Ui/WindowFirstShow.h"

#include <QDialog>
#include <QWidget>

MemoCardSheet::~MemoCardSheet()
{
    close();
}

void MemoCardSheet::open(QWidget *window, const std::function<QDialog *(QWidget *parent)> &make)
{
    if (m_dialog)
        return;
    QDialog *dialog = make(window ? window->window() : nullptr);
    if (!dialog)
        return;
    m_dialog = dialog;
    dialog->setAttribute(Qt::WA_DeleteOnClose, false);
    connect(dialog, &QDialog::finished, this, [this, dialog] {
        if (m_dialog != dialog)
            return;
        m_dialog.clear();
        dialog->deleteLater();
        Q_EMIT dismissed();
    });
    // Window-modal, returning at once; it shows once its buffer is in memory, so a large sheet
    // does not fault its buffer in while it paints its first frame.
    WindowFirstShow::open(dialog);
}

void MemoCardSheet::close()
{
    QDialog *dialog = m_dialog;
    if (!dialog)
        return;
    m_dialog.clear();
    dialog->disconnect(this);
    dialog->hide();
    dialog->deleteLater();
}
