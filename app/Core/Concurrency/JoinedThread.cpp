/*
 * Starts the job on construction; destruction blocks until it returns.
 */
#include "Core/Concurrency/JoinedThread.h"

JoinedThread::JoinedThread(std::function<void()> job) : m_thread(std::move(job)) {}

JoinedThread::~JoinedThread()
{
    m_thread.join();
}
