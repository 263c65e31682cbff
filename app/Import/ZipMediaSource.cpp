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

std::optional<QByteArray> ZipMediaSource::load(const QString &reference)
{
    const auto found = m_entryOf.constFind(reference);
    if (found == m_entryOf.constEnd())
        return std::nullopt;
    const ZipArchive::Entry &entry = m_archive->entries().at(*found);
    if (!m_budget.admit(entry.uncompressedSize))
        return std::nullopt;
    return m_archive->contents(entry);
}
