#pragma once

#include "Core/Feishu/FeishuConnectionStatus.h"
#include "Core/Feishu/Records/FeishuConfig.h"

#include <QColor>
#include <QFuture>
#include <QObject>
#include <functional>
#include <optional>

class SettingsModel;

// The Feishu tab's state: the credentials, switch and allowed sender (edited in the
// application's configuration), the bridge's live status, the credentials test and the
// sidebar's log entry. The test first runs the pending save, so the bridge holds the
// fields as typed. Statuses and the test's outcome come back through this object; one
// arriving after the sheet closed is dropped. Main thread only.
class FeishuSettingsModel : public QObject {
    Q_OBJECT
public:
    // What the tab uses of the application's bridge.
    struct Bridge {
        // Replaces the bridge's observer; the bridge calls it on its own thread, at once
        // with the current status and at every later one.
        std::function<void(std::function<void(const FeishuConnectionStatus &)>)> setStatusObserver;
        // Tests the credentials the bridge holds: ok and its message, or the failure's text.
        std::function<QFuture<std::pair<bool, QString>>()> testConnection;
    };

    FeishuSettingsModel(SettingsModel &settings, Bridge bridge, std::function<void()> savePending,
                        QObject *parent = nullptr);

    FeishuConfig config() const;
    void setEnabled(bool enabled);
    void setAppId(const QString &appId);
    void setAppSecret(const QString &secret);
    void setAllowedOpenId(const QString &openId);

    // The tab was shown: the status observer is replaced by one of this model.
    void registerStatus();
    FeishuConnectionStatus status() const { return m_status; }
    QString statusText() const;
    QColor statusColor() const;

    bool isTesting() const { return m_testing; }
    std::optional<QString> testResult() const { return m_result; }
    // Both credentials filled (blanks count); the switch does not matter.
    bool canTest() const;
    void testConnection();

    // The sidebar's log entry; absent counts as shown. Written at once, and the sidebar told.
    static bool showsLogEntry();
    static void setShowsLogEntry(bool shown);

Q_SIGNALS:
    void statusChanged();
    void testChanged();
    // The record changed, here or elsewhere (a secret the keyring gave after the sheet opened).
    void configChanged();

private:
    void edit(const std::function<void(FeishuConfig &)> &change);
    void setStatus(const FeishuConnectionStatus &status);

    SettingsModel &m_settings;
    Bridge m_bridge;
    std::function<void()> m_savePending;
    FeishuConnectionStatus m_status = FeishuConnectionStatus::disconnected();
    std::optional<QString> m_result;
    bool m_testing = false;
};
