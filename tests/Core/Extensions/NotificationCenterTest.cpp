/*
 * Exercises the process-wide notification centre: which observers a post reaches, on which thread
 * they run and when they stop. A post made on the main thread has reached its observer by the time
 * post() returns, while one from a worker waits for the main event loop.
 */
#include "Core/Extensions/NotificationCenter.h"
#include "Core/Extensions/NotificationNames.h"

#include <QCoreApplication>
#include <QThread>
#include <gtest/gtest.h>
#include <memory>

TEST(NotificationCenter, DeliversObjectAndUserInfoToObserversOfThatName)
{
    // The centre outlives the test and the observer captures locals by reference, so the
    // registration is tied to this local context and ends with it.
    QObject context;
    QList<Notification> received;
    NotificationCenter::shared().observe(NotificationNames::selectSidebarTag, &context,
                                         [&](const Notification &n) { received.append(n); });
    NotificationCenter::shared().post(NotificationNames::selectSidebarTag, QStringLiteral("工作"));
    NotificationCenter::shared().post(NotificationNames::toggleSidebar);
    NotificationCenter::shared().post(NotificationNames::spotlightVisibilityChanged, {},
                                      {{QStringLiteral("visible"), true}});
    ASSERT_EQ(received.size(), 1);
    EXPECT_EQ(received.first().object.toString(), QStringLiteral("工作"));
    EXPECT_TRUE(received.first().userInfo.isEmpty());
}

TEST(NotificationCenter, PostsFromOtherThreadsArriveOnTheMainThread)
{
    QObject context;
    QThread *deliveredOn = nullptr;
    NotificationCenter::shared().observe(NotificationNames::externalMemoWritten, &context,
                                         [&](const Notification &) { deliveredOn = QThread::currentThread(); });
    std::unique_ptr<QThread> worker(QThread::create([] {
        NotificationCenter::shared().post(NotificationNames::externalMemoWritten);
    }));
    worker->start();
    worker->wait();
    // wait() blocks this thread without turning its event loop, so the worker's post is still
    // queued here. Had the observer run on the worker, the pointer would already be set.
    EXPECT_EQ(deliveredOn, nullptr);
    QCoreApplication::processEvents();
    EXPECT_EQ(deliveredOn, QCoreApplication::instance()->thread());
}

TEST(NotificationCenter, ObserverStopsWithItsContext)
{
    int count = 0;
    {
        QObject context;
        NotificationCenter::shared().observe(NotificationNames::refreshSidebarTags, &context,
                                             [&](const Notification &) { ++count; });
        NotificationCenter::shared().post(NotificationNames::refreshSidebarTags);
    }
    NotificationCenter::shared().post(NotificationNames::refreshSidebarTags);
    EXPECT_EQ(count, 1);
}
