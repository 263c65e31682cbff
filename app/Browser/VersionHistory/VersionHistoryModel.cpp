/*
 * Holds a list of saved versions and runs its jobs through Background::runThen(), with one lambda
 * for the work and one for the answer. The work lambdas capture copies of the store, memo and day
 * instead of the model, so they do not read its members from another thread. restore() and clear()
 * return at once while the model is busy; load() makes no such check. State is changed before the
 * signal that reports it, so receivers read the new values. The list stays empty until load() has
 * answered.
 */
#include "Browser/VersionHistory/VersionHistoryModel.h"

#include "Core/Concurrency/Background.h"
#include "Core/Extensions/NotificationCenter.h"
#include "Core/Extensions/NotificationNames.h"
#include "Core/Extensions/ZaveloError.h"
#include "Core/Storage/MemoStore.h"
#include "Core/Storage/Search/SearchIndex.h"

#include <QCoreApplication>
#include <QPointer>

VersionHistoryModel::VersionHistoryModel(VersionStore store, Memo memo, QDate day, QObject *parent)
    : QObject(parent), m_store(std::move(store)), m_memo(std::move(memo)), m_day(day)
{
}

const VersionEntry *VersionHistoryModel::selectedVersion() const
{
    // The pointer leads into m_versions, so it holds only until the list is replaced or cleared;
    // restore() copies the entry into its work for that reason.
    return m_selected >= 0 && m_selected < m_versions.size() ? &m_versions.at(m_selected) : nullptr;
}

void VersionHistoryModel::select(int index)
{
    if (index < 0 || index >= m_versions.size() || index == m_selected)
        return;
    const int previous = std::exchange(m_selected, index);
    Q_EMIT selectionChanged(previous);
}

QString VersionHistoryModel::countText() const
{
    return QStringLiteral("%1 个版本").arg(m_versions.size());
}

QString VersionHistoryModel::clearQuestion() const
{
    return QStringLiteral("将永久删除此笔记的 %1 个版本快照，此操作不可撤销。").arg(m_versions.size());
}

QString VersionHistoryModel::timeText(const QDateTime &time)
{
    const QDateTime local = time.toLocalTime();
    // Month and day are not padded, the time is: 09:07 on the fifth of March gives "3月5日 09:07".
    return QStringLiteral("%1月%2日 %3")
        .arg(local.date().month())
        .arg(local.date().day())
        .arg(local.time().toString(QStringLiteral("HH:mm")));
}

void VersionHistoryModel::setBusy(bool busy)
{
    if (busy == m_busy)
        return;
    m_busy = busy;
    Q_EMIT busyChanged(busy);
}

void VersionHistoryModel::load()
{
    setBusy(true);
    Background::runThen(
        this,
        [store = m_store, day = m_day, seqNumber = m_memo.seqNumber, memoId = m_memo.memoId] {
            return store.listVersions(day, seqNumber, memoId);
        },
        [this](QList<VersionEntry> versions) {
            m_versions = std::move(versions);
            m_selected = m_versions.isEmpty() ? -1 : 0;
            m_loaded = true;
            // Receivers still see the model busy here; busyChanged(false) follows.
            Q_EMIT versionsChanged();
            setBusy(false);
        });
}

void VersionHistoryModel::restore()
{
    const VersionEntry *version = selectedVersion();
    if (!version || m_busy)
        return;
    setBusy(true);
    // The answer is taken by the application, not by the model: the sheet may be closed
    // before it comes.
    Background::runThen(
        QCoreApplication::instance(),
        [store = m_store, index = m_index, day = m_day, memo = m_memo, version = *version] {
            store.restore(day, memo.seqNumber, version, memo);
            if (index) {
                // Reads the memo back so that the index gets what storage now holds; if nothing is
                // read, the index is left as it was.
                if (const std::optional<Memo> restored = MemoStore(index->paths()).read(day, memo.seqNumber))
                    index->indexMemo(*restored, day);
            }
        },
        [self = QPointer(this), day = m_day, onRestored = m_onRestored,
         onFailedUnseen = m_onRestoreFailedUnseen](QFuture<void> done) {
            // self is tested anew before each use, because a slot or callback run in between may
            // delete the model.
            if (self)
                self->setBusy(false);
            try {
                // Rethrows what the work threw; without this call a failure would pass for a
                // success.
                done.waitForFinished();
            } catch (...) {
                const QString reason = ZaveloError::describe(std::current_exception());
                if (self)
                    Q_EMIT self->restoreFailed(reason);
                else if (onFailedUnseen)
                    onFailedUnseen(reason);
                return;
            }
            // The restored text may carry other tags than the one replaced: the sidebar's
            // tag lists are read again, as after any write outside the day view model.
            NotificationCenter::shared().post(NotificationNames::refreshSidebarTags);
            if (onRestored)
                onRestored(day);
            if (self)
                Q_EMIT self->restored(day);
        });
}

void VersionHistoryModel::clear()
{
    if (m_busy)
        return;
    setBusy(true);
    Background::runThen(
        this,
        [store = m_store, day = m_day, seqNumber = m_memo.seqNumber, memoId = m_memo.memoId] {
            store.deleteAllVersions(day, seqNumber, memoId);
        },
        [this](QFuture<void> done) {
            // The list is emptied whatever the outcome. After a success it stays empty; after a
            // failure the signals run versionsChanged, busyChanged(false), clearFailed, then
            // busyChanged(true) from load().
            m_versions.clear();
            m_selected = -1;
            Q_EMIT versionsChanged();
            setBusy(false);
            try {
                done.waitForFinished();
            } catch (...) {
                // Whatever could not be deleted is still there: show it again.
                Q_EMIT clearFailed(ZaveloError::describe(std::current_exception()));
                load();
            }
        });
}
