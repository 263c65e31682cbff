#pragma once

#include <QObject>
#include <functional>

// Tells a widget that the pointer has left it when the windowing system will not: a widget
// that slid under a still pointer was never entered as far as Qt knows, so no leave event
// comes for it. While started, every pointer move anywhere in the application asks
// `stillInside`; the first move for which it answers false calls `left` and stops the watch.
class PointerLeaveWatch : public QObject {
public:
    PointerLeaveWatch(std::function<bool()> stillInside, std::function<void()> left, QObject *parent = nullptr);
    ~PointerLeaveWatch() override;

    void start();
    void stop();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    std::function<bool()> m_stillInside;
    std::function<void()> m_left;
    bool m_watching = false;
};
