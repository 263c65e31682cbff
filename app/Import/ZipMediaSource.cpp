/*
 * Matches the wanted references to archive entries once, in the constructor, then serves sizes and
 * bytes from that map. load() and stream() first check the source's own unpacking bound, add what
 * comes out to m_unpacked, and leave the reason for a failed entry in m_problems. A reference
 * refused during the matching is missing from m_entryOf, so reads treat it like an unmatched one,
 * but problem() can still tell why.
 */
#include "Import/ZipMediaSource.h"

#include "Import/FlomoMediaRef.h"

#include <algorithm>

namespace {

// The last part of a path: an entry a reference names ends in the reference's own.
QString zipMediaLastPart(const QString &path)
{
    // A path without a slash comes back whole.
    return path.section(QLatin1Char('/'), -1);
}

} // namespace

ZipMediaSource::ZipMediaSource(std::shared_ptr<const ZipArchive> archive, const QStringList &references,
                               MediaReadBudget &budget, qint64 unpackedBound)
    : m_archive(std::move(archive)), m_budget(budget), m_unpackedBound(unpackedBound)
{
    // The wanted references by their last part, so each entry is compared only with the
    // few that could name it.
    QHash<QString, QStringList> wanted;
    // Distinct references still without an entry; the walk over the archive ends once it reaches
    // 0.
    qsizetype wantedCount = 0;
    for (const QString &reference : references) {
        QStringList &sameLastPart = wanted[zipMediaLastPart(reference)];
        // A repeated reference is counted once, as only one entry can take it off the count again.
        if (!sameLastPart.contains(reference)) {
            sameLastPart.append(reference);
            ++wantedCount;
        }
    }
    m_archive->forEachEntry([&](const ZipArchive::Entry &entry) {
        if (wantedCount == 0)
            return false;
        if (entry.isFolder())
            return true;
        const auto candidates = wanted.find(zipMediaLastPart(entry.name));
        if (candidates == wanted.end())
            return true;
        // The reference is used up even when take() refuses the entry, so a later entry of the
        // same name cannot replace the first.
        if (const std::optional<QString> reference = FlomoMediaRef::claimant(*candidates, entry.name)) {
            take(*reference, entry);
            candidates->removeOne(*reference);
            --wantedCount;
        }
        return true;
    });
}

void ZipMediaSource::take(const QString &reference, const ZipArchive::Entry &entry)
{
    const qint64 size = entry.size();
    // Dividing the size avoids the overflow that multiplying the compressed size could bring. An
    // entry of 300 MB packed into 1 MB gives 3 MB > 1 MB and is refused as 300 times larger;
    // exactly 100 times still passes. The max() below guards against dividing by a compressed size
    // of 0.
    if (size > inflationFloor && size / maxInflation > entry.record.compressedSize) {
        m_problems.insert(reference,
                          QStringLiteral("“%1”解压后有 %2 MB，是压缩后大小的 %3 倍，不像图片、录音或视频")
                              .arg(entry.record.shownName())
                              .arg(size >> 20)
                              .arg(size / std::max<qint64>(entry.record.compressedSize, 1)));
        return;
    }
    m_entryOf.insert(reference, entry);
}

// The pointer leads into m_entryOf, which is filled only during construction, so it stays valid
// throughout a read.
const ZipArchive::Entry *ZipMediaSource::entryOf(const QString &reference) const
{
    const auto found = m_entryOf.constFind(reference);
    return found == m_entryOf.constEnd() ? nullptr : &*found;
}

bool ZipMediaSource::noteOutcome(const QString &reference, const ZipArchive::Entry &entry,
                                 ZipInflater::Outcome outcome)
{
    if (outcome == ZipInflater::Outcome::whole)
        return true;
    // A taker that wanted only the first bytes found nothing wrong.
    if (outcome != ZipInflater::Outcome::stopped)
        m_problems.insert(reference, ZipInflater::problemText(outcome, entry.record.shownName()));
    // A read the taker stopped also gives false, only without a recorded problem.
    return false;
}

// Compares with the room left, so no sum can overflow: with a bound of 10 and 7 unpacked, an entry
// of 3 passes and one of 4 is refused. Nothing is counted here; the callers do that as they read.
bool ZipMediaSource::admitUnpacking(const QString &reference, const ZipArchive::Entry &entry)
{
    // None comes out larger than it declares: what is admitted cannot pass the bound.
    if (entry.size() <= m_unpackedBound - m_unpacked)
        return true;
    m_problems.insert(reference,
                      QStringLiteral("“%1”未读取：从这个 ZIP 文件解压的媒体会超过 %2 的上限")
                          .arg(entry.record.shownName(), ZipReader::sizeText(m_unpackedBound)));
    return false;
}

ZipInflater::Outcome ZipMediaSource::unpack(const ZipArchive::Entry &entry, qint64 pieceSize, const Take &take)
{
    return m_archive->stream(entry, pieceSize, [&](QByteArrayView piece) {
        // Counted before the taker sees it, so the piece on which it stops counts too.
        m_unpacked += piece.size();
        return take(piece);
    });
}

std::optional<qint64> ZipMediaSource::size(const QString &reference)
{
    const ZipArchive::Entry *entry = entryOf(reference);
    return entry ? std::optional<qint64>(entry->size()) : std::nullopt;
}

std::optional<QByteArray> ZipMediaSource::load(const QString &reference)
{
    const ZipArchive::Entry *entry = entryOf(reference);
    // The order matters: an entry over this source's bound is never put to the shared budget. A
    // refusal by the budget records no problem here.
    if (!entry || !admitUnpacking(reference, *entry) || !m_budget.admit(entry->size()))
        return std::nullopt;
    // This bypasses unpack(), so the count is made by hand below; contents() clears the bytes of a
    // failed entry, leaving only the declared size to count.
    ZipArchive::Contents contents = m_archive->contents(*entry);
    // One that did not come out whole may have inflated up to the size it declares.
    m_unpacked += contents.isWhole() ? contents.bytes.size() : entry->size();
    if (!noteOutcome(reference, *entry, contents.outcome))
        return std::nullopt;
    return std::move(contents.bytes);
}

bool ZipMediaSource::stream(const QString &reference, const Take &take)
{
    const ZipArchive::Entry *entry = entryOf(reference);
    return entry && admitUnpacking(reference, *entry)
        && noteOutcome(reference, *entry, unpack(*entry, m_budget.limits().piece, take));
}

std::optional<QString> ZipMediaSource::problem(const QString &reference) const
{
    const auto found = m_problems.constFind(reference);
    return found == m_problems.constEnd() ? std::nullopt : std::optional<QString>(*found);
}
