/*
 * Collects file names per day until a discard, then sends the ones not kept to the trash. All
 * handles work on one Shared block, whose optional kept set acts as the switch: while it is unset,
 * addTo files names under their day, and once discard sets it, addTo trashes newcomers straight
 * away. Both paths choose names under the mutex and call the attachment manager only after
 * releasing it.
 */
#include "Editor/ViewModel/UnsavedAttachmentCopies.h"

#include "Core/Extensions/Logger.h"
#include "Core/Extensions/ZaveloError.h"

#include <QMap>
#include <mutex>
#include <optional>
#include <utility>

struct UnsavedAttachmentCopies::Shared {
    explicit Shared(AttachmentManager m) : manager(std::move(m)) {}

    const AttachmentManager manager;
    std::mutex mutex;
    QMap<QDate, QStringList> known;
    // Set by the discard: what stays, and that every copy landing later goes.
    std::optional<QSet<QString>> keptAfterDiscard;
};

UnsavedAttachmentCopies::UnsavedAttachmentCopies(AttachmentManager manager)
    : m_shared(std::make_shared<Shared>(std::move(manager)))
{
}

void UnsavedAttachmentCopies::add(const QString &name, const QDate &day)
{
    addTo(m_shared, {name}, day);
}

void UnsavedAttachmentCopies::addTo(const std::shared_ptr<Shared> &shared, const QStringList &names, const QDate &day)
{
    if (names.isEmpty())
        return;
    QStringList going;
    {
        const std::lock_guard lock(shared->mutex);
        // Check and append happen under one lock, so a name either gets into the list that discard
        // takes or meets the kept set; none slips between the two.
        if (!shared->keptAfterDiscard) {
            QStringList &known = shared->known[day];
            for (const QString &name : names) {
                if (!known.contains(name))
                    known.append(name);
            }
            return;
        }
        for (const QString &name : names) {
            if (!shared->keptAfterDiscard->contains(name))
                going.append(name);
        }
    }
    trashUnlisted(shared->manager, going, day);
}

void UnsavedAttachmentCopies::discard(const QSet<QString> &kept)
{
    QMap<QDate, QStringList> known;
    {
        const std::lock_guard lock(m_shared->mutex);
        m_shared->keptAfterDiscard = kept;
        // Taking the list out leaves it empty, so a second discard does not trash the same names
        // again.
        known = std::exchange(m_shared->known, {});
    }
    for (auto it = known.cbegin(); it != known.cend(); ++it) {
        QStringList going;
        for (const QString &name : it.value()) {
            if (!kept.contains(name))
                going.append(name);
        }
        trashUnlisted(m_shared->manager, going, it.key());
    }
}

void UnsavedAttachmentCopies::trashUnlisted(const AttachmentManager &manager, const QStringList &names,
                                            const QDate &day)
{
    if (names.isEmpty())
        return;
    // Whoever asked may be gone by the time it is done.
    manager.trashUnlistedFiles(names, day).then(QtFuture::Launch::Sync, [](QFuture<void> trashed) {
        // The continuation receives the future rather than its value, so it also runs after a
        // failure; waitForFinished then rethrows the stored exception into the catch.
        try {
            trashed.waitForFinished();
        } catch (...) {
            qCWarning(Logger::app) << "Moving attachments to the trash failed:"
                                   << ZaveloError::describe(std::current_exception());
        }
    });
}
