#pragma once

#include "Core/Extensions/TimerKit.h"

#include <QObject>
#include <chrono>

// The card's "已复制" notice: shown on every successful copy and hidden one second after
// the last one, so a run of copies keeps it up without flicker. Main thread.
class CopiedToast : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds shownFor{1000};

    explicit CopiedToast(TimerKit::Scheduler scheduler = TimerKit::mainThreadScheduler(), QObject *parent = nullptr);
    ~CopiedToast() override;

    // Shows the toast and restarts its one-second wait.
    void show();
    bool isVisible() const { return m_visible; }

Q_SIGNALS:
    void visibleChanged(bool visible);

private:
    void setVisible(bool visible);

    TimerKit::Scheduler m_scheduler;
    TimerKit::CancelAction m_cancelHide;
    bool m_visible = false;
};
