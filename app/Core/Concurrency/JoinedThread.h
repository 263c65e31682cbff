#pragma once

#include <functional>
#include <thread>

// A thread that ends with its owner: the owner tells the job to end (closes what it reads,
// say) and the destructor waits for it. A plain thread, unlike a DedicatedThread: its end
// posts nothing to Qt, so it may come in the midst of the application's teardown. For a job
// that ends at once when told (the reader of the termination signal); a long job goes to
// DedicatedThread.
class JoinedThread {
public:
    explicit JoinedThread(std::function<void()> job);
    ~JoinedThread();
    JoinedThread(const JoinedThread &) = delete;
    JoinedThread &operator=(const JoinedThread &) = delete;

private:
    std::thread m_thread;
};
