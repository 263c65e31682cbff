#include "DesignSystem/DSSheetsFollowWindow.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QWidget>

namespace {

// The place QDialog gives itself over its parent's window as it shows, asked for again.
struct DialogPlacement : QDialog {
    static void placeOverParent(QDialog &dialog)
    {
        (dialog.*&DialogPlacement::adjustPosition)(dialog.parentWidget());
    }
};

} // namespace

DSSheetsFollowWindow::DSSheetsFollowWindow(QApplication &application) : QObject(&application)
{
    application.installEventFilter(this);
}

bool DSSheetsFollowWindow::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::Show:
    case QEvent::Hide:
        if (auto *dialog = qobject_cast<QDialog *>(watched); dialog && dialog->isWindow()) {
            m_shown.removeAll(nullptr);
            m_shown.removeAll(dialog);
            if (event->type() == QEvent::Show)
                m_shown.append(dialog);
        }
        break;
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::WindowStateChange:
        if (!m_shown.isEmpty() && watched->isWidgetType()) {
            const auto *widget = static_cast<const QWidget *>(watched);
            if (widget->isWindow() && widget->windowType() != Qt::Popup && !widget->isMinimized())
                placeSheetsOver(*widget);
        }
        break;
    default: break;
    }
    return QObject::eventFilter(watched, event);
}

void DSSheetsFollowWindow::placeSheetsOver(const QWidget &window)
{
    // Placing one moves it, which places the sheets over it in turn: each is looked at as it
    // comes.
    const QList<QPointer<QDialog>> shown = m_shown;
    for (const QPointer<QDialog> &sheet : shown) {
        if (sheet && sheet->isVisible() && sheet->isModal() && sheet->parentWidget()
            && sheet->parentWidget()->window() == &window)
            DialogPlacement::placeOverParent(*sheet);
    }
}
