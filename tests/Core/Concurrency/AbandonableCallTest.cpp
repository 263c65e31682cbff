#include "Core/Concurrency/AbandonableCall.h"
#include "Core/Concurrency/Background.h"

#include <gtest/gtest.h>

#include <QTest>
#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <stdexcept>
#include <thread>

using namespace std::chrono_literals;

namespace {

const AbandonableCall::StopRequest neverStop = [] { return false; };

} // namespace

TEST(AbandonableCall, AnEndedCallGivesItsValueOrThrowsWhatItThrew)
{
    const std::optional<int> value = AbandonableCall::run(
        [](const AbandonableCall::Abandonment &abandonment) { return abandonment.isAbandoned() ? -1 : 42; }, neverStop);
    EXPECT_EQ(value, 42);
    EXPECT_THROW(
        AbandonableCall::run([](const AbandonableCall::Abandonment &) -> int { throw std::runtime_error("解码失败"); },
                             neverStop),
        std::runtime_error);
}

// A quit asks its stop of a worker that waits for a call that will not end (a library's last
// pass): the worker goes on at once, so the teardown's wait for the worker pool ends, and the
// call, left behind, learns that nobody waits for it any more.
TEST(AbandonableCall, AStopLeavesABlockedCallBehindAndTheWaitForThePoolEnds)
{
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    // The call's own, as it outlives the test's wait for it.
    auto abandonedSeen = std::make_shared<std::promise<bool>>();
    std::future<bool> seen = abandonedSeen->get_future();
    std::atomic<bool> stop = false;
    std::atomic<bool> calling = false;
    QFuture<std::optional<int>> waited = Background::run([&] {
        return AbandonableCall::run(
            [released, abandonedSeen, &calling](const AbandonableCall::Abandonment &abandonment) {
                calling = true;
                released.wait();
                abandonedSeen->set_value(abandonment.isAbandoned());
                return 1;
            },
            [&stop] { return stop.load(); });
    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return calling.load(); }, 10000));
    EXPECT_FALSE(waited.isFinished()) << "the worker waits for the call";

    stop = true;
    auto drained = std::async(std::launch::async, [] { Background::waitForDone(); });
    ASSERT_EQ(drained.wait_for(30s), std::future_status::ready) << "the wait for the pool waits for the call";
    ASSERT_TRUE(waited.isFinished());
    EXPECT_EQ(waited.result(), std::nullopt);

    release.set_value();
    ASSERT_EQ(seen.wait_for(30s), std::future_status::ready);
    EXPECT_TRUE(seen.get());
}
