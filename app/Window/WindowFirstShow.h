#pragma once

#include <QFuture>
#include <QObject>
#include <QPointer>

class QWidget;

// Shows a top-level window the first time once its drawing buffer exists and a thread of its
// own has touched every page of it. The first expose would otherwise fault megabytes of fresh
// memory in on the main thread, a page at a time, in the turn that paints the first frame.
class WindowFirstShow : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    // Waits for a touch under way: it writes into the window's buffer.
    ~WindowFirstShow() override;

    // Shows the window at once when it has been shown before or has no buffer to prepare;
    // a call while a buffer is being prepared changes nothing.
    void show(QWidget *window);
    bool isPreparing() const { return m_preparing; }

private:
    void showPrepared();

    QPointer<QWidget> m_window;
    QFuture<void> m_touch;
    bool m_preparing = false;
    bool m_shownOnce = false;
};
