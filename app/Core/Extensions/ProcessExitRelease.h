#pragma once

#include <memory>
#include <utility>

// Keeps data a quitting process no longer needs until the process ends, instead of freeing
// it: a hundred thousand memos take seconds to free one by one, while the operating system
// takes the whole heap back at once when the process exits.
//
// Only for the application's last teardown, once every background job and write that used
// the data has finished: what is handed over is never freed, so anything else (a test, an
// index dropped while the application runs) frees its data as usual.
class ProcessExitRelease {
public:
    template <typename T>
    static void handOver(T value)
    {
        hold(std::make_shared<T>(std::move(value)));
    }

private:
    static void hold(std::shared_ptr<void> value);
};
