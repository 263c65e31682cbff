#pragma once

#include "Core/Extensions/TimerKit.h"

#include <chrono>
#include <functional>
#include <memory>
#include <vector>

// A main-thread scheduler on a clock that only the test moves (TimerKit::Scheduler).
class ManualScheduler {
public:
    TimerKit::Scheduler scheduler()
    {
        return [this](std::chrono::milliseconds delay, std::function<void()> action) -> TimerKit::CancelAction {
            auto entry = std::make_shared<Entry>(Entry{m_now + delay, std::move(action)});
            m_entries.push_back(entry);
            return [entry] { entry->cancelled = true; };
        };
    }

    // Moves the clock, running every action that falls due on the way, in time order.
    void advance(std::chrono::milliseconds by)
    {
        const auto target = m_now + by;
        for (;;) {
            std::shared_ptr<Entry> next;
            for (const auto &entry : m_entries)
                if (!entry->cancelled && !entry->ran && entry->due <= target && (!next || entry->due < next->due))
                    next = entry;
            if (!next)
                break;
            m_now = next->due;
            next->ran = true;
            next->action();
        }
        m_now = target;
    }

    std::chrono::milliseconds now() const { return m_now; }

    // Actions scheduled and neither run nor cancelled.
    int pendingCount() const
    {
        int count = 0;
        for (const auto &entry : m_entries)
            count += !entry->cancelled && !entry->ran;
        return count;
    }

private:
    struct Entry {
        std::chrono::milliseconds due;
        std::function<void()> action;
        bool cancelled = false;
        bool ran = false;
    };
    std::chrono::milliseconds m_now{0};
    std::vector<std::shared_ptr<Entry>> m_entries;
};
