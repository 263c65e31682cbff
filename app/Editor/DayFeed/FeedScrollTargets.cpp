/*
 * Turns key changes into delayed scroll requests. An external key first centres its row, then
 * becomes the newly inserted key, which asks for a scroll to the top and for composer focus, and
 * is later cleared by a timer. The external key itself stays held, which lets feedShown() repeat
 * it.
 */
#include "Editor/DayFeed/FeedScrollTargets.h"

#include <QPointer>

FeedScrollTargets::FeedScrollTargets(TimerKit::Scheduler scheduler, QObject *parent)
    : QObject(parent), m_scheduler(std::move(scheduler))
{
}

void FeedScrollTargets::setNewlyInsertedKey(const std::optional<QString> &key)
{
    // Setting the same key again does nothing; it must change or be cleared first to scroll anew.
    if (m_newlyInsertedKey == key)
        return;
    m_newlyInsertedKey = key;
    Q_EMIT newlyInsertedKeyChanged();
    if (!key)
        return;
    QPointer<FeedScrollTargets> self(this);
    m_scheduler(this, std::chrono::milliseconds(0), [self, key = *key] {
        if (!self)
            return;
        Q_EMIT self->scrollRequested(key, Alignment::top);
        Q_EMIT self->focusComposerRequested();
    });
}

void FeedScrollTargets::setExternalTargetKey(const std::optional<QString> &key)
{
    if (m_externalTargetKey == key)
        return;
    m_externalTargetKey = key;
    if (!key)
        return;
    QPointer<FeedScrollTargets> self(this);
    m_scheduler(this, externalChangeDelay, [self, key = *key] {
        if (self)
            self->showExternalTarget(key);
    });
}

void FeedScrollTargets::feedShown()
{
    if (!m_externalTargetKey)
        return;
    QPointer<FeedScrollTargets> self(this);
    m_scheduler(this, externalShownDelay, [self, key = *m_externalTargetKey] {
        if (self)
            self->showExternalTarget(key);
    });
}

void FeedScrollTargets::showExternalTarget(const QString &key)
{
    Q_EMIT scrollRequested(key, Alignment::center);
    setNewlyInsertedKey(key);
    QPointer<FeedScrollTargets> self(this);
    m_scheduler(this, externalKeyLifetime, [self, key] {
        // Without this comparison the timer would also clear a newer key set within the two
        // seconds.
        if (self && self->m_newlyInsertedKey == key)
            self->setNewlyInsertedKey(std::nullopt);
    });
}
