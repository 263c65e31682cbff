#pragma once

#include <QObject>
#include <functional>

// Ctrl+Q from any window of the application. The main window's menu holds the quit command,
// but a window-modal sheet blocks that window's shortcuts while it is open, and a sheet has
// no menu of its own. A window that handles Ctrl+Q itself (the focus editor asks about
// unsaved changes first) takes the key before it reaches this filter. It watches the
// application while it lives; main thread.
class QuitShortcutFilter : public QObject {
    Q_OBJECT
public:
    explicit QuitShortcutFilter(std::function<void()> quit, QObject *parent = nullptr);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    std::function<void()> m_quit;
};
