#include "DesignSystem/DSBlockedWindowFocus.h"

#include <QApplication>
#include <QWindow>

namespace {

// Whether `modal`, shown, blocks `window` as Qt does: an application-modal one every window
// but its own, a window-modal one the windows it is opened over and every other window opened
// over any of them. Popups and tool tips are never blocked.
bool blocks(const QWindow &modal, QWindow &window)
{
    if (&modal == &window || modal.isAncestorOf(&window, QWindow::IncludeTransients))
        return false;
    if (window.type() == Qt::Popup || window.type() == Qt::ToolTip)
        return false;
    if (modal.modality() == Qt::ApplicationModal)
        return true;
    for (QWindow *below = &window; below; below = below->parent(QWindow::IncludeTransients)) {
        if (below->isAncestorOf(&modal, QWindow::IncludeTransients))
            return true;
    }
    return false;
}

} // namespace

DSBlockedWindowFocus::DSBlockedWindowFocus(QApplication &application) : QObject(&application)
{
    connect(&application, &QGuiApplication::focusWindowChanged, this, &DSBlockedWindowFocus::activated);
}

void DSBlockedWindowFocus::activated(QWindow *window)
{
    // The modal window shown last is the one on top: nothing blocks it.
    QWindow *top = QGuiApplication::modalWindow();
    if (window && top && blocks(*top, *window))
        top->requestActivate();
}
