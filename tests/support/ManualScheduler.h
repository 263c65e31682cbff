#pragma once

#include "Core/Extensions/TimerKit.h"

#include <QObject>
#include <QPointer>
#include <chrono>
#include <functional>
#include <memory>
#include <vector>

// A main-thread scheduler on a clock that only the test moves (TimerKit::Scheduler). As the
// real one, it drops an action whose context is gone.
class ManualScheduler {
public:
    TimerKit::Scheduler scheduler()
    {
        return [this](QObject *context, std::chrono::milliseconds delay,
                      std::function<void()> action) -> TimerKit::CancelAction {
            auto entry = std::make_shared<Entry>(Entry{m_now + delay, context, std::move(action)});
            m_entries.push_back(entry);
            return [entry] {
                entry->cancelled = true;
                entry->action = nullptr;
            };
        };
    }

    // Moves the clock, running every action that falls due on the way, in time order.
    void advance(std::chrono::milliseconds by)
    {
        const auto target = m_now + by;
        for (;;) {
            std::shared_ptr<Entry> next;
            for (const auto &entry : m_entries) {
                // As the real timer goes with its context, so does the action and what it holds.
                if (!entry->context)
                    entry->action = nullptr;
                if (entry->isPending() && entry->due <= target && (!next || entry->due < next->due))
                    next = entry;
            }
            if (!next)
                break;
            m_now = next->due;
            next->ran = true;
            const std::function<void()> action = std::move(next->action);
            next->action = nullptr;
            action();
        }
        m_now = target;
    }

    std::chrono::milliseconds now() const { return m_now; }

    // Actions scheduled and neither run, cancelled nor dropped with their context.
    int pendingCount() const
    {
        int count = 0;
        for (const auto &entry : m_entries)
            count += entry->isPending();
        return count;
    }

private:
    struct Entry {
        std::chrono::milliseconds due;
        QPointer<QObject> context;
        std::function<void()> action;
        bool cancelled = false;
        bool ran = false;

        bool isPending() const { return !cancelled && !ran && context; }
    };
    std::chrono::milliseconds m_now{0};
    std::vector<std::shared_ptr<Entry>> m_entries;
};
