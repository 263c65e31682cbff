#include "Core/Feishu/FeishuLogViewModel.h"

#include "Core/Extensions/DateFormatters.h"
#include "Core/Extensions/NotificationCenter.h"
#include "Core/Extensions/NotificationNames.h"
#include "Core/Feishu/FeishuLogStore.h"

#include <algorithm>

FeishuLogViewModel::FeishuLogViewModel(FeishuLogStore &store, Clock clock, QObject *parent)
    : QObject(parent), m_store(store), m_clock(std::move(clock))
{
    NotificationCenter::shared().observe(NotificationNames::feishuLogChanged, this,
                                         [this](const Notification &) { reload(); });
}

QString FeishuLogViewModel::countText() const
{
    return QStringLiteral("共 %1 条").arg(m_entries.size());
}

QString FeishuLogViewModel::timeText(const FeishuLogEntry &entry) const
{
    if (entry.timestamp.toLocalTime().date() == m_clock().toLocalTime().date())
        return DateFormatters::timeOnly().string(entry.timestamp);
    return DateFormatters::exportDateTime().string(entry.timestamp);
}

void FeishuLogViewModel::reload()
{
    m_entries = m_store.load();
    std::reverse(m_entries.begin(), m_entries.end());
    Q_EMIT entriesChanged();
}

void FeishuLogViewModel::clear()
{
    m_store.clear();
    reload();
}
