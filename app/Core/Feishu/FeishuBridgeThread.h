#pragma once

#include "Core/Feishu/FeishuBridge.h"

#include <QFuture>
#include <QThread>

// The bridge on a thread of its own with its own event loop; that thread owns the socket
// and the HTTP session. start() returns at once with a future; stop() and updateConfig()
// block until the bridge has done them (the bridge never waits for the caller's thread, so
// they cannot deadlock). Destroying it stops the bridge and joins the thread.
class FeishuBridgeThread {
public:
    // `environment.scheduler` is ignored: the bridge's timers live on its thread.
    FeishuBridgeThread(FeishuConfig config, DiskPaths paths, FeishuBridge::Environment environment);
    ~FeishuBridgeThread();
    FeishuBridgeThread(const FeishuBridgeThread &) = delete;
    FeishuBridgeThread &operator=(const FeishuBridgeThread &) = delete;

    QFuture<void> start();
    void stop();
    void updateConfig(const FeishuConfig &config);
    // The observer is called on the bridge's thread; hand the status on yourself.
    void setStatusObserver(FeishuBridge::StatusObserver observer);
    QFuture<std::pair<bool, QString>> testConnection();

private:
    void runBlocking(const std::function<void(FeishuBridge &)> &operation);

    QThread m_thread;
    FeishuBridge *m_bridge;
};
