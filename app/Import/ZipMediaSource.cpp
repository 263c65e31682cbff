#include "Import/ZipMediaSource.h"

#include "Import/FlomoMediaRef.h"

ZipMediaSource::ZipMediaSource(std::shared_ptr<const ZipArchive> archive, const QStringList &references,
                               MediaReadBudget &budget)
    : m_archive(std::move(archive)), m_budget(budget)
{
    QStringList wanted = references;
    wanted.removeDuplicates();
    const QList<ZipArchive::Entry> &entries = m_archive->entries();
    for (qsizetype i = 0; i < entries.size() && !wanted.isEmpty(); ++i) {
        if (entries[i].isFolder())
            continue;
        if (const std::optional<QString> reference = FlomoMediaRef::claimant(wanted, entries[i].name)) {
            m_entryOf.insert(*reference, i);
            wanted.removeOne(*reference);
        }
    }
}

const ZipArchive::Entry *ZipMediaSource::entryOf(const QString &reference) const
{
    const auto found = m_entryOf.constFind(reference);
    return found == m_entryOf.constEnd() ? nullptr : &m_archive->entries().at(*found);
}

std::optional<qint64> ZipMediaSource::size(const QString &reference)
{
    const ZipArchive::Entry *entry = entryOf(reference);
    return entry ? std::optional<qint64>(entry->data.size) : std::nullopt;
}

std::optional<QByteArray> ZipMediaSource::load(const QString &reference)
{
    const ZipArchive::Entry *entry = entryOf(reference);
    if (!entry || !m_budget.admit(entry->data.size))
        return std::nullopt;
    return m_archive->contents(*entry);
}

bool ZipMediaSource::stream(const QString &reference, const Take &take)
{
    const ZipArchive::Entry *entry = entryOf(reference);
    return entry && m_archive->stream(*entry, m_budget.limits().piece, take);
}
