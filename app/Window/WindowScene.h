#pragma once

#include "Browser/EntryDateIndex.h"
#include "Window/MainWindow.h"

#include <QObject>
#include <memory>

class ZaveloApp;

// The application's only scene: the main window built over the application object's data
// root and services, with the list of days that hold memos, and the wiring between the two
// (the start-up jobs' refreshes and recovery toast, the data maintenance flag). It lives as
// long as the application object it was built for.
class WindowScene : public QObject {
    Q_OBJECT
public:
    explicit WindowScene(ZaveloApp &app, QObject *parent = nullptr);
    ~WindowScene() override;

    MainWindow &window() { return *m_window; }
    EntryDateIndex &dateIndex() { return m_dateIndex; }

    void show();

private:
    ZaveloApp &m_app;
    EntryDateIndex m_dateIndex;
    std::unique_ptr<MainWindow> m_window;
};
