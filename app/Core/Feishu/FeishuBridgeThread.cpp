/*
 * Runs a FeishuBridge on its own thread and passes calls to it through that thread's event queue.
 * Calls that must be complete on return go through runBlocking(); the others are queued and, where
 * there is something to wait for, answer through a future. The destructor ends the bridge first
 * and the event loop after it.
 */
#include "Core/Feishu/FeishuBridgeThread.h"

#include <QPromise>

FeishuBridgeThread::FeishuBridgeThread(FeishuConfig config, DiskPaths paths, FeishuBridge::Environment environment)
{
    environment.scheduler = nullptr;
    // Created without a parent, because Qt does not move an object that has one to another thread.
    m_bridge = new FeishuBridge(std::move(config), std::move(paths), std::move(environment));
    // Its children (the HTTP session) go along; the socket and timers are made there later.
    m_bridge->moveToThread(&m_thread);
    m_thread.setObjectName(QStringLiteral("FeishuBridge"));
    m_thread.start();
}

FeishuBridgeThread::~FeishuBridgeThread()
{
    runBlocking([](FeishuBridge &bridge) {
        // Whoever watched may already be gone.
        bridge.setStatusObserver({});
        bridge.stop();
        delete &bridge;
    });
    // Only now may the event loop end: the blocking call above needs it running, or it would wait
    // forever.
    m_thread.quit();
    m_thread.wait();
}

void FeishuBridgeThread::runBlocking(const std::function<void(FeishuBridge &)> &operation)
{
    // Capturing by reference is fine because the caller waits until the operation has run. It must
    // not be called on the bridge's own thread, for instance from a status observer: a blocking
    // queued call to the same thread deadlocks.
    QMetaObject::invokeMethod(m_bridge, [this, &operation] { operation(*m_bridge); }, Qt::BlockingQueuedConnection);
}

QFuture<void> FeishuBridgeThread::start()
{
    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    QMetaObject::invokeMethod(m_bridge, [this, promise] {
        // The future finishes when the bridge's start() has returned, which is usually before the
        // connection stands; the status observer tells about that.
        m_bridge->start();
        promise->finish();
    });
    return promise->future();
}

void FeishuBridgeThread::stop()
{
    runBlocking([](FeishuBridge &bridge) { bridge.stop(); });
}

void FeishuBridgeThread::updateConfig(const FeishuConfig &config)
{
    runBlocking([&config](FeishuBridge &bridge) { bridge.updateConfig(config); });
}

void FeishuBridgeThread::setStatusObserver(FeishuBridge::StatusObserver observer)
{
    QMetaObject::invokeMethod(m_bridge, [this, observer = std::move(observer)] { m_bridge->setStatusObserver(observer); });
}

QFuture<std::pair<bool, QString>> FeishuBridgeThread::testConnection()
{
    auto promise = std::make_shared<QPromise<std::pair<bool, QString>>>();
    promise->start();
    QMetaObject::invokeMethod(m_bridge, [this, promise] {
        // The bridge reports failures as a false result rather than an exception, so this
        // continuation also runs for bad credentials.
        m_bridge->testConnection().then(m_bridge, [promise](const std::pair<bool, QString> &result) {
            promise->addResult(result);
            promise->finish();
        });
    });
    return promise->future();
}
