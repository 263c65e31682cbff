#pragma once

#include "Import/FlomoMediaSource.h"
#include "Import/MediaReadBudget.h"
#include "Import/ZipArchive.h"

#include <QHash>
#include <QStringList>
#include <memory>

// The media of an archived export. Walking the entries once, each entry goes to the
// longest wanted reference that names it (FlomoMediaRef::claimant), and a reference takes
// the first entry it is given; only the entries taken are kept. An entry that declares an
// inflated size out of all proportion to its compressed size is refused unread: it is no
// picture or recording but something that would fill the disk. Nor does one source unpack
// more than its bound in all: an entry that would take what it handed out past the bound
// is refused unread, named in its problem.
class ZipMediaSource : public FlomoMediaSource {
public:
    // Pictures, recordings and videos are compressed already: deflate takes a few percent
    // off them, and even raw pictures or sound seldom shrink to a tenth. An entry that
    // declares more than this many times its compressed size is none of them...
    static constexpr qint64 maxInflation = 100;
    // ...unless it is no larger than this: a small plain picture may shrink far more, and
    // the bound is there for what could fill the disk.
    static constexpr qint64 inflationFloor = qint64(1) << 20;
    // The most one export's media may unpack to, every reading counted (a file that several
    // memos show is stored once for each). The largest accounts' exports, thousands of
    // pictures and short recordings, are a few GB; the bound is what an export made to fill
    // the disk meets.
    static constexpr qint64 maxUnpackedBytes = qint64(32) << 30;

    ZipMediaSource(std::shared_ptr<const ZipArchive> archive, const QStringList &references, MediaReadBudget &budget,
                   qint64 unpackedBound = maxUnpackedBytes);

    std::optional<qint64> size(const QString &reference) override;
    std::optional<QByteArray> load(const QString &reference) override;
    bool stream(const QString &reference, const Take &take) override;
    std::optional<QString> problem(const QString &reference) const override;

private:
    // Takes `entry` for the wanted reference that claims it, or refuses it for that reference.
    void take(const QString &reference, const ZipArchive::Entry &entry);
    const ZipArchive::Entry *entryOf(const QString &reference) const;
    // Keeps why the reference's entry did not come out whole; true when it did.
    bool noteOutcome(const QString &reference, const ZipArchive::Entry &entry, ZipInflater::Outcome outcome);
    // Whether the entry may be read without taking what was unpacked past the bound; keeps
    // the refusal as the reference's problem when not.
    bool admitUnpacking(const QString &reference, const ZipArchive::Entry &entry);
    // Hands the entry's bytes to `take`, counting them as unpacked.
    ZipInflater::Outcome unpack(const ZipArchive::Entry &entry, qint64 pieceSize, const Take &take);

    std::shared_ptr<const ZipArchive> m_archive;
    QHash<QString, ZipArchive::Entry> m_entryOf;
    QHash<QString, QString> m_problems;
    MediaReadBudget &m_budget;
    qint64 m_unpackedBound;
    qint64 m_unpacked = 0;
};
