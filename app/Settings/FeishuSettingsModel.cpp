/*
 * Stands between the Feishu tab, the configuration kept by SettingsModel and a bridge reached
 * through two callbacks. Edits pass through one function that writes the configuration back only
 * when it differs. Statuses and test outcomes travel the other way: they are stored here first,
 * then a signal tells the view to read them.
 */
#include "Settings/FeishuSettingsModel.h"

#include "Core/Concurrency/MainThread.h"
#include "Core/Extensions/NotificationCenter.h"
#include "Core/Extensions/NotificationNames.h"
#include "Core/Extensions/UserDefaults.h"
#include "Core/Extensions/ZaveloError.h"
#include "DesignSystem/DSColors.h"
#include "Settings/SettingsModel.h"

#include <QPointer>

namespace {
// Read by the sidebar too.
const QString feishuSettingsLogEntryKey = QStringLiteral("showFeishuLogEntry");
} // namespace

FeishuSettingsModel::FeishuSettingsModel(SettingsModel &settings, Bridge bridge, std::function<void()> savePending,
                                         QObject *parent)
    : QObject(parent), m_settings(settings), m_bridge(std::move(bridge)), m_savePending(std::move(savePending))
{
    connect(&m_settings, &SettingsModel::recordsChanged, this, &FeishuSettingsModel::configChanged);
}

FeishuConfig FeishuSettingsModel::config() const
{
    return m_settings.configuration().feishuConfig;
}

// Applies the change to a copy and writes the whole configuration back. An edit that changes
// nothing ends before any write or signal, which also stops the echo of a view that sets a widget
// from the stored value and thereby calls the setter again.
void FeishuSettingsModel::edit(const std::function<void(FeishuConfig &)> &change)
{
    AppConfiguration configuration = m_settings.configuration();
    const FeishuConfig before = configuration.feishuConfig;
    change(configuration.feishuConfig);
    if (configuration.feishuConfig == before)
        return;
    m_settings.setConfiguration(configuration);
    // Both signals are needed although neither the bridge's status nor the test has moved:
    // statusText depends on the switch, and canTest on the two credentials.
    Q_EMIT statusChanged();
    Q_EMIT testChanged();
}

void FeishuSettingsModel::setEnabled(bool enabled)
{
    edit([enabled](FeishuConfig &c) { c.enabled = enabled; });
}

void FeishuSettingsModel::setAppId(const QString &appId)
{
    edit([&appId](FeishuConfig &c) { c.appId = appId; });
}

void FeishuSettingsModel::setAppSecret(const QString &secret)
{
    edit([&secret](FeishuConfig &c) { c.appSecret = secret; });
}

void FeishuSettingsModel::setAllowedOpenId(const QString &openId)
{
    edit([&openId](FeishuConfig &c) { c.allowedOpenID = openId; });
}

// The observer holds a QPointer because it can outlive this model. The check inside the posted
// call matters as well: the model may be destroyed between the post and its run.
void FeishuSettingsModel::registerStatus()
{
    m_bridge.setStatusObserver([model = QPointer<FeishuSettingsModel>(this)](const FeishuConnectionStatus &status) {
        // Called on the bridge's thread: the model is only looked at on the main thread.
        MainThread::post([model, status] {
            if (model)
                model->setStatus(status);
        });
    });
}

void FeishuSettingsModel::setStatus(const FeishuConnectionStatus &status)
{
    m_status = status;
    Q_EMIT statusChanged();
}

QString FeishuSettingsModel::statusText() const
{
    switch (m_status.kind) {
    case FeishuConnectionStatus::Kind::disconnected:
        // A disconnected bridge reads as closed when the switch is off and as not connected when
        // it is on, so the text can change without a new status.
        return config().enabled ? QStringLiteral("未连接") : QStringLiteral("已关闭");
    case FeishuConnectionStatus::Kind::connecting: return QStringLiteral("连接中…");
    case FeishuConnectionStatus::Kind::connected: return QStringLiteral("已连接 ✓");
    case FeishuConnectionStatus::Kind::error: return QStringLiteral("错误：") + m_status.text;
    }
    return {};
}

QColor FeishuSettingsModel::statusColor() const
{
    switch (m_status.kind) {
    case FeishuConnectionStatus::Kind::disconnected: return DS::Colors::secondaryText();
    case FeishuConnectionStatus::Kind::connecting: return DS::Colors::accent();
    case FeishuConnectionStatus::Kind::connected: return DS::Colors::success();
    case FeishuConnectionStatus::Kind::error: return DS::Colors::error();
    }
    return {};
}

bool FeishuSettingsModel::canTest() const
{
    const FeishuConfig current = config();
    return !m_testing && !current.appId.isEmpty() && !current.appSecret.isEmpty();
}

void FeishuSettingsModel::testConnection()
{
    if (!canTest())
        return;
    // Set before the signal, so that views already see a running test and canTest refuses a second
    // one. The earlier result is cleared for the same signal.
    m_testing = true;
    m_result.reset();
    Q_EMIT testChanged();
    // The bridge tests what it last received: hand it the fields as typed first.
    if (m_savePending)
        m_savePending();
    // With this object as context, the continuation runs on its thread and is dropped if it is
    // destroyed first. It takes the future rather than the value, so a stored exception is thrown
    // by result() inside the try and becomes a "✗ " line.
    m_bridge.testConnection().then(this, [this](QFuture<std::pair<bool, QString>> done) {
        try {
            const auto [ok, message] = done.result();
            m_result = (ok ? QStringLiteral("✓ ") : QStringLiteral("✗ ")) + message;
        } catch (...) {
            m_result = QStringLiteral("✗ ") + ZaveloError::describe(std::current_exception());
        }
        // Reached after success and failure alike; otherwise no further test could start.
        m_testing = false;
        Q_EMIT testChanged();
    });
}

bool FeishuSettingsModel::showsLogEntry()
{
    return UserDefaults::standard()->value(feishuSettingsLogEntryKey, true).toBool();
}

void FeishuSettingsModel::setShowsLogEntry(bool shown)
{
    // Stored before the notification is posted, so whoever reacts to it reads the new value.
    UserDefaults::standard()->setValue(feishuSettingsLogEntryKey, shown);
    // The sidebar reads the value only when it rebuilds its entries: tell it now.
    NotificationCenter::shared().post(NotificationNames::feishuLogEntryToggled);
}
