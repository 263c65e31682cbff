#include "Core/Ui/PendingModalBlock.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QWidget>
#include <QWindow>

namespace {

bool isUserInput(const QEvent &event)
{
    switch (event.type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::ShortcutOverride:
    case QEvent::TouchBegin:
    case QEvent::ContextMenu: return true;
    default: return false;
    }
}

} // namespace

PendingModalBlock::PendingModalBlock(const QDialog &dialog)
{
    // The window it opens over and every window that one is opened over in turn.
    for (const QWidget *below = dialog.parentWidget(); below; below = below->window()->parentWidget())
        m_blocked.insert(below->window());
    qApp->installEventFilter(this);
}

PendingModalBlock::~PendingModalBlock()
{
    qApp->removeEventFilter(this);
}

bool PendingModalBlock::eventFilter(QObject *watched, QEvent *event)
{
    if (!isUserInput(*event) || !isBlocked(watched))
        return QObject::eventFilter(watched, event);
    // Taken, so that no widget and no shortcut of the blocked window acts on it.
    event->accept();
    return true;
}

bool PendingModalBlock::isBlocked(QObject *receiver) const
{
    if (const auto *widget = qobject_cast<const QWidget *>(receiver))
        return m_blocked.contains(widget->window());
    if (const auto *window = qobject_cast<const QWindow *>(receiver)) {
        for (const QWidget *blocked : m_blocked) {
            if (blocked->windowHandle() == window)
                return true;
        }
    }
    return false;
}
