/*
 * Puts the title-bar buttons into a main window's toolbar, once per window. The widget itself is
 * only a carrier: its constructor queues a call that looks up the window it ended up in and hands
 * it to install().
 */
#include "Window/TitlebarAccessoryInstaller.h"

#include "Window/TitlebarLeadingControls.h"

#include <QMainWindow>
#include <QPointer>
#include <QToolBar>

TitlebarAccessoryInstaller::TitlebarAccessoryInstaller(QWidget *parent) : QWidget(parent)
{
    // Taking no clicks and no space, the view can't disturb the content around it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFixedSize(0, 0);
    QMetaObject::invokeMethod(
        this,
        [view = QPointer<TitlebarAccessoryInstaller>(this)] {
            if (!view)
                return;
            if (auto *window = qobject_cast<QMainWindow *>(view->window()))
                install(window);
        },
        Qt::QueuedConnection);
}

bool TitlebarAccessoryInstaller::install(QMainWindow *window)
{
    // The search covers all descendants by type and object name, so controls in any toolbar of the
    // window count.
    if (window->findChild<TitlebarLeadingControls *>(TitlebarLeadingControls::accessoryName))
        return false;
    QToolBar *toolbar = window->findChild<QToolBar *>();
    if (!toolbar) {
        toolbar = new QToolBar(window);
        window->addToolBar(toolbar);
    }
    auto *controls = new TitlebarLeadingControls(toolbar);
    controls->setFixedHeight(22);
    const QList<QAction *> actions = toolbar->actions();
    if (actions.isEmpty())
        toolbar->addWidget(controls);
    else
        toolbar->insertWidget(actions.first(), controls);
    return true;
}
