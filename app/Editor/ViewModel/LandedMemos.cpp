/*
 * Answers whether a write reached the disk by looking there through the day store. created()
 * searches a day's listing, kept in m_listed after the first read, while edited() reads its one
 * file afresh on each call.
 */
#include "Editor/ViewModel/LandedMemos.h"

#include "Core/Extensions/Logger.h"
#include "Core/Extensions/ZaveloError.h"
#include "Core/Storage/MemoStore.h"

#include <utility>

LandedMemos::LandedMemos(DayStore days) : m_days(std::move(days)) {}

std::optional<Memo> LandedMemos::created(const QDate &day, const QString &memoId)
{
    try {
        // A listing that throws is not inserted, so the next call for that day reads again.
        auto listed = m_listed.constFind(day);
        if (listed == m_listed.cend())
            listed = m_listed.insert(day, m_days.listMemos(day));
        for (const Memo &memo : *listed) {
            if (memo.memoId == memoId)
                return memo;
        }
    } catch (...) {
        qCWarning(Logger::app) << "Looking for a written memo failed:" << ZaveloError::describe(std::current_exception());
    }
    return std::nullopt;
}

std::optional<Memo> LandedMemos::edited(const QDate &day, const Memo &written) const
{
    try {
        const std::optional<Memo> onDisk = m_days.memoStore().read(day, written.seqNumber);
        // An empty optional never equals a memo, so it falls through to nullopt.
        if (onDisk == written)
            return onDisk;
    } catch (...) {
        qCWarning(Logger::app) << "Looking for a written memo failed:" << ZaveloError::describe(std::current_exception());
    }
    return std::nullopt;
}
