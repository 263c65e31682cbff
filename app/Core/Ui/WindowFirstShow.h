#pragma once

#include <QFuture>
#include <QFutureWatcher>
#include <QObject>
#include <QPointer>
#include <memory>

class PendingModalBlock;
class QDialog;
class QWidget;

// Shows a top-level window the first time once its drawing buffer exists and a thread of its
// own has touched every page of it. The first expose would otherwise fault megabytes of fresh
// memory in on the main thread, a page at a time, in the turn that paints the first frame.
class WindowFirstShow : public QObject {
    Q_OBJECT
public:
    explicit WindowFirstShow(QObject *parent = nullptr);
    // Waits for a touch under way: it writes into the window's buffer.
    ~WindowFirstShow() override;

    // Shows the window at once when it has been shown before or has no buffer to prepare;
    // a call while a buffer is being prepared changes nothing. A hide while the buffer is
    // prepared stands: the window is then not shown.
    void show(QWidget *window);
    bool isPreparing() const { return m_preparing; }

    // Opens `dialog` window-modal as QDialog::open() does, once its buffer is prepared; the
    // preparation belongs to the dialog and goes with it. The windows it opens over take no
    // input from now on, not only once it shows.
    static void open(QDialog *dialog);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void showPrepared();

    QPointer<QWidget> m_window;
    // Only while a dialog is prepared.
    std::unique_ptr<PendingModalBlock> m_modalBlock;
    QFuture<void> m_touch;
    // Brings the touch's end to the main thread; unlike a continuation bound to this object,
    // it can go while the touch is finishing on its thread.
    QFutureWatcher<void> m_touchWatcher;
    bool m_preparing = false;
    bool m_shownOnce = false;
};
