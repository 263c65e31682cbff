/*
 * Keeps a newest-first copy of the stored log and replaces it when a read comes back. reload(),
 * clear() and the change notification all end in show(), which numbers the read, runs it on the
 * executor and announces the result through entriesChanged.
 */
#include "Core/Feishu/FeishuLogViewModel.h"

#include "Core/Concurrency/Background.h"
#include "Core/Extensions/DateFormatters.h"
#include "Core/Extensions/NotificationCenter.h"
#include "Core/Extensions/NotificationNames.h"
#include "Core/Feishu/FeishuLogStore.h"

#include <algorithm>

FeishuLogViewModel::FeishuLogViewModel(FeishuLogStore &store, Clock clock, WorkExecutor *executor, QObject *parent)
    : QObject(parent), m_store(store), m_clock(std::move(clock)),
      m_executor(executor ? *executor : Background::sharedExecutor())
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
    // Compares calendar days, not elapsed time: at 00:01 an entry from 23:59 gets the full date
    // although it is two minutes old.
    if (entry.timestamp.toLocalTime().date() == m_clock().toLocalTime().date())
        return DateFormatters::timeOnly().string(entry.timestamp);
    return DateFormatters::exportDateTime().string(entry.timestamp);
}

void FeishuLogViewModel::reload()
{
    // The work captures the store's pointer instead of `this`, so it never touches the model's
    // members off the main thread.
    FeishuLogStore *store = &m_store;
    show([store] { return store->load(); });
}

void FeishuLogViewModel::clear()
{
    FeishuLogStore *store = &m_store;
    show([store] {
        store->clear();
        return store->load();
    });
}

void FeishuLogViewModel::show(std::function<QList<FeishuLogEntry>()> read)
{
    const quint64 generation = ++m_readGeneration;
    // The first read of a store parses the whole file, and every read waits for an append
    // that holds the store's lock.
    Background::runThen(m_executor, this, std::move(read), [this, generation](const QList<FeishuLogEntry> &entries) {
        // Two quick reloads take numbers 1 and 2; when read 1 reports back the counter is at 2, so
        // its result is dropped even if it arrives last.
        if (generation != m_readGeneration)
            return;
        m_entries = entries;
        std::reverse(m_entries.begin(), m_entries.end());
        Q_EMIT entriesChanged();
    });
}
