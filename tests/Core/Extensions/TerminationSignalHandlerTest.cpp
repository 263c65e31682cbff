#include "Core/Extensions/TerminationSignalHandler.h"

#include <gtest/gtest.h>

#include <QTest>
#include <chrono>
#include <csignal>
#include <future>
#include <thread>

using namespace std::chrono_literals;

// The main thread held in a call that does not come back to its event loop (a read that
// never answers): the signal still arrives at once, on a thread of the handler's own, which
// is where the quit's deadline is armed; requested() waits for the event loop.
TEST(TerminationSignalHandler, ASignalArrivesWhileTheMainThreadIsHeldAndIsRequestedFromItsLoop)
{
    std::promise<std::thread::id> arrival;
    std::future<std::thread::id> arrived = arrival.get_future();
    int requests = 0;
    const TerminationSignalHandler handler([&arrival] { arrival.set_value(std::this_thread::get_id()); });
    QObject::connect(&handler, &TerminationSignalHandler::requested, [&requests] { ++requests; });

    ASSERT_EQ(::raise(SIGTERM), 0);
    // Held: this thread waits without turning its event loop.
    ASSERT_EQ(arrived.wait_for(30s), std::future_status::ready) << "the signal waited for the event loop";
    EXPECT_NE(arrived.get(), std::this_thread::get_id());
    EXPECT_EQ(requests, 0);
    EXPECT_TRUE(QTest::qWaitFor([&requests] { return requests == 1; }, 10000));
}
