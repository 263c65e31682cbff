#pragma once

#include <QWidget>

class QMainWindow;

// An invisible view placed behind the window content. Once it sits in a main window, it
// puts the title-bar controls (TitlebarLeadingControls) at the leading end of that
// window's toolbar, where the window manager leaves the title bar itself to the desktop.
// A window never receives the controls twice, however often its content is rebuilt.
class TitlebarAccessoryInstaller : public QWidget {
    Q_OBJECT
public:
    // Schedules the installation for the next turn of the event loop, when the view has
    // been placed; a view that is not in a main window by then installs nothing.
    explicit TitlebarAccessoryInstaller(QWidget *parent = nullptr);

    // Adds the controls to the leading end of the window's first toolbar (creating one
    // when the window has none), unless the window has them already. Returns whether it
    // added them.
    static bool install(QMainWindow *window);
};
