#pragma once

#include "Core/Extensions/TimerKit.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <memory>
#include <optional>

// Joins an event that the platform sent in several frames. The slot count of a set is
// fixed by its first fragment. Bounded so a hostile or broken peer cannot make it grow:
// at most `maxSlots` slots per set, `maxSets` sets and `maxBytes` held in all (the oldest
// set goes first), and a set still incomplete `expiry` after its first fragment is dropped.
class FeishuFragmentAssembler {
public:
    static constexpr qint64 maxSlots = 64;
    static constexpr qsizetype maxSets = 16;
    static constexpr qint64 maxBytes = 8LL * 1024 * 1024;
    static constexpr std::chrono::milliseconds expiry{60'000};

    explicit FeishuFragmentAssembler(TimerKit::Scheduler scheduler);
    ~FeishuFragmentAssembler();
    FeishuFragmentAssembler(const FeishuFragmentAssembler &) = delete;
    FeishuFragmentAssembler &operator=(const FeishuFragmentAssembler &) = delete;

    // The joined payload when this fragment completes its set; none otherwise (also when
    // the fragment is dropped as out of range).
    std::optional<QByteArray> add(const QString &messageId, qint64 sum, qint64 seq, const QByteArray &payload);

    qsizetype pendingSets() const { return m_sets.size(); }

private:
    struct Set {
        QString messageId;
        QList<std::optional<QByteArray>> slots;
        TimerKit::CancelAction cancelExpiry;
    };
    qint64 heldBytes() const;
    void dropAt(qsizetype index);
    void trimToLimits();
    QObject *timerContext();

    TimerKit::Scheduler m_scheduler;
    QList<Set> m_sets; // oldest first
    // Owns the expiry timers, so they go with the assembler; made on first use, on the thread
    // that runs them (the bridge holding it is built on another one and moved there).
    std::unique_ptr<QObject> m_timerContext;
};
