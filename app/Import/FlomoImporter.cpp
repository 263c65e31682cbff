/*
 * Turns a flomo export into stored memos, or into a summary of what an import would do. Both
 * operations open the export, parse its page and match each memo by day and normalised body
 * against what the day store holds. The preview only counts, while the import saves a memo's media
 * first and then writes the memo that lists them. Stored memos are read once per day into a cache,
 * which the import keeps up to date as it writes. In the import, each media reference processed
 * ends as a stored name, a reason or a missing file, and these feed the result.
 */
#include "Import/FlomoImporter.h"

#include "Core/Extensions/Logger.h"
#include "Core/Extensions/TextKit.h"
#include "Core/Storage/AttachmentSaveNote.h"
#include "Core/Storage/AttachmentStorage.h"
#include "Core/Storage/Backup/CancellationError.h"
#include "Core/Storage/FileTypeDetector.h"
#include "Import/FlomoExport.h"
#include "Import/FlomoImportError.h"
#include "Import/FlomoMediaRef.h"
#include "Import/FlomoMemoWriter.h"
#include "Import/FlomoPageParser.h"

#include <QFileInfo>
#include <algorithm>

namespace {
QStringList flomoAllReferences(const QList<FlomoImportedMemo> &memos)
{
    QStringList references;
    for (const FlomoImportedMemo &memo : memos)
        references.append(memo.mediaRefs);
    references.removeDuplicates();
    return references;
}
} // namespace

// m_dayStore moves from the parameters that m_paths and m_clock copy, so it has to stay declared
// after them: members are initialised in declaration order, not in the order written here.
FlomoImporter::FlomoImporter(DiskPaths paths, StorageClock clock, MediaReadBudget::Limits limits, FreeSpace freeSpace)
    : m_paths(paths), m_clock(clock), m_limits(limits), m_freeSpace(std::move(freeSpace)),
      m_dayStore(std::move(paths), std::move(clock))
{
}

QString FlomoImporter::bodyKey(const QString &body)
{
    // An "é" stored as "e" plus a combining accent and the single character give the same key, as
    // do "note" and " note" with a line break after it.
    return TextKit::nfc(TextKit::trimWhitespaceAndNewlines(body));
}

QList<FlomoImportedMemo> FlomoImporter::readMemos(const FlomoExport &source) const
{
    QList<FlomoImportedMemo> memos = FlomoPageParser(m_clock).parse(source.page());
    if (memos.isEmpty())
        throw FlomoImportError::noMemos();
    return memos;
}

QHash<QString, Memo> FlomoImporter::storedByBody(const QDate &day) const
{
    QList<Memo> stored;
    try {
        stored = m_dayStore.listMemos(day);
    } catch (const std::exception &) {
        // An unreadable day counts as empty.
    }
    // Ascending order matters because insert() replaces the value of an equal key: memos 2 and 5
    // with one body leave 5 in the map.
    std::sort(stored.begin(), stored.end(), [](const Memo &a, const Memo &b) { return a.seqNumber < b.seqNumber; });
    QHash<QString, Memo> byBody;
    for (const Memo &memo : std::as_const(stored))
        byBody.insert(bodyKey(memo.body), memo);
    return byBody;
}

ImportPreviewSummary FlomoImporter::previewFromPath(const QString &path) const
{
    const FlomoExport source = FlomoExport::open(path, m_limits);
    const QList<FlomoImportedMemo> memos = readMemos(source);

    ImportPreviewSummary summary;
    summary.sourceName = QFileInfo(path).fileName();
    summary.totalItems = int(memos.size());
    QHash<QDate, QHash<QString, Memo>> stored;
    QList<QDateTime> newDates;
    QSet<QDate> newDays;
    for (const FlomoImportedMemo &memo : memos) {
        CancellationError::throwIfRequested();
        // A memo without a readable time carries the present moment, so it is compared with the
        // memos stored today.
        const QDate day = memo.date.date();
        if (!stored.contains(day))
            stored.insert(day, storedByBody(day));
        if (stored.value(day).contains(bodyKey(memo.body))) {
            ++summary.skippedItems;
        } else {
            ++summary.newItems;
            newDates.append(memo.date);
            newDays.insert(day);
        }
        for (const QString &tag : memo.tags) {
            if (!summary.tags.contains(tag))
                summary.tags.append(tag);
        }
    }
    summary.daysAffected = int(newDays.size());
    summary.dateRange = ImportPreviewSummary::dateRangeText(newDates);

    const QStringList references = flomoAllReferences(memos);
    MediaReadBudget budget(m_limits);
    const std::unique_ptr<FlomoMediaSource> media = source.media(references, budget);
    for (const QString &reference : references) {
        CancellationError::throwIfRequested();
        const FlomoMediaRef::Kind kind = FlomoMediaRef::kind(reference);
        summary.imageCount += kind == FlomoMediaRef::Kind::image ? 1 : 0;
        summary.audioCount += kind == FlomoMediaRef::Kind::audio ? 1 : 0;
        // Read in pieces and let go: only a file that comes out whole counts as there.
        summary.missingAttachments += media->isWhole(reference) ? 0 : 1;
    }
    return summary;
}

FlomoImporter::Result FlomoImporter::importFromPath(const QString &path) const
{
    const FlomoExport source = FlomoExport::open(path, m_limits);
    const QList<FlomoImportedMemo> memos = readMemos(source);
    MediaReadBudget budget(m_limits);
    const std::unique_ptr<FlomoMediaSource> media = source.media(flomoAllReferences(memos), budget);
    const FlomoMemoWriter writer(m_dayStore);

    Result result;
    QSet<QDate> affected;
    QSet<QString> missing;
    QMap<QString, QString> notStored;
    QHash<QDate, QHash<QString, Memo>> stored;
    for (const FlomoImportedMemo &memo : memos) {
        // Between two memos: each one is written whole with its media, or not at all.
        CancellationError::throwIfRequested();
        const QDate day = memo.date.date();
        if (!stored.contains(day))
            stored.insert(day, storedByBody(day));
        // A reference, not a copy: what is inserted below must be seen by later memos, so a body
        // that occurs twice on one day of the export is created once.
        QHash<QString, Memo> &dayMemos = stored[day];
        const QString key = bodyKey(memo.body);
        // The iterator points into dayMemos, so it must not be used after an insert into that map;
        // completeTwin() reads it before the entry is replaced.
        const auto twin = dayMemos.constFind(key);
        // Whatever stops the memo's write (a failure, a quit) takes its saved media with it.
        AttachmentSaveNote note(m_dayStore, day);
        if (twin == dayMemos.constEnd()) {
            affected.insert(day);
            const QStringList names = saveMedia(memo.mediaRefs, *media, day, note, missing, notStored);
            dayMemos.insert(key, writer.create(day, memo, names));
            // Comes only after the memo that lists the files is stored; an exception from create()
            // skips it, and the note then still covers those files.
            note.listed();
            result.attachmentsImported += int(names.size());
            ++result.memosImported;
        } else if (twin->attachments().isEmpty() && !memo.mediaRefs.isEmpty()) {
            const QStringList names = saveMedia(memo.mediaRefs, *media, day, note, missing, notStored);
            // With nothing saved the twin is left as it is and its day is not counted, so another
            // import of the export can still complete it.
            if (names.isEmpty())
                continue;
            // Nothing comes back when the stored memo changed meanwhile; completeTwin() has then
            // discarded the files, so neither the counts nor the cache change.
            if (const std::optional<Memo> completed = writer.completeTwin(*twin, day, names)) {
                note.listed();
                dayMemos.insert(key, *completed);
                affected.insert(day);
                result.attachmentsImported += int(names.size());
            }
        }
    }
    result.daysAffected = int(affected.size());
    result.attachmentsMissing = int(missing.size());
    // QMap gives its values in key order, so the reasons come sorted by reference, and a repeated
    // reference gives one reason.
    result.unreadableMedia = notStored.values();
    return result;
}

QStringList FlomoImporter::saveMedia(const QStringList &references, FlomoMediaSource &media, const QDate &day,
                                     AttachmentSaveNote &note, QSet<QString> &missing,
                                     QMap<QString, QString> &notStored) const
{
    const QString folder = m_paths.attachmentDir(day);
    const AttachmentStorage::BeforeWrite noteName = [&note](const QString &name) { note.add(name); };
    QStringList names;
    try {
        for (const QString &reference : references) {
            const MediaOutcome outcome = saveOne(reference, media, folder, noteName);
            if (outcome.name)
                names.append(*outcome.name);
            else if (outcome.whyNotStored)
                notStored.insert(reference, *outcome.whyNotStored);
            else
                missing.insert(reference);
        }
    } catch (const CancellationError &) {
        FlomoMemoWriter(m_dayStore).discard(day, names);
        throw;
    }
    return names;
}

// Tries the whole read first, then asks for a known problem, then for the size, and copies in
// pieces last. The order counts: a load that gives nothing does not say why, and only problem()
// and size() tell a damaged or absent file from one that is merely too large.
FlomoImporter::MediaOutcome FlomoImporter::saveOne(const QString &reference, FlomoMediaSource &media,
                                                   const QString &folder,
                                                   const AttachmentStorage::BeforeWrite &noteName) const
{
    if (const std::optional<QByteArray> bytes = media.load(reference)) {
        if (std::optional<QString> refusal = noRoomFor(reference, bytes->size()))
            return {.whyNotStored = std::move(refusal)};
        return written(reference, AttachmentStorage::save(*bytes, FlomoMediaRef::storedExtension(reference, *bytes),
                                                          folder, noteName));
    }
    // One found damaged as it was read is not read again.
    if (std::optional<QString> problem = media.problem(reference))
        return {.whyNotStored = std::move(problem)};
    // Too large for the budget: copied in pieces it either comes out whole or not.
    const std::optional<qint64> size = media.size(reference);
    // No size means the export holds no such file; the empty outcome is what saveMedia() counts as
    // missing.
    if (!size)
        return {};
    if (std::optional<QString> refusal = noRoomFor(reference, *size))
        return {.whyNotStored = std::move(refusal)};
    bool whole = false;
    const std::optional<QString> name = copyInPieces(reference, media, folder, noteName, whole);
    // Tested before the name, so a file that broke off is reported as the media's problem and not
    // as a failed write. Without a problem text the outcome is empty and counts as missing.
    if (!whole)
        return {.whyNotStored = media.problem(reference)};
    return written(reference, name);
}

std::optional<QString> FlomoImporter::noRoomFor(const QString &reference, qint64 size) const
{
    // Asked anew for each file, since files saved earlier in the same import have used up room.
    // The spare is 64 << 20 = 67108864 bytes on top of the file.
    const DiskSpace room = m_freeSpace(m_paths.rootPath());
    if (room.admits(size, spareDiskBytes))
        return std::nullopt;
    qCCritical(Logger::importer).noquote()
        << Logger::withPrivate(u"FlomoImporter: 磁盘空间不足，无法保存附件 %1", reference);
    return QStringLiteral("“%1”未保存，磁盘空间不足：%2").arg(reference, room.shortfallText(size, spareDiskBytes));
}

FlomoImporter::MediaOutcome FlomoImporter::written(const QString &reference, const std::optional<QString> &name)
{
    if (name)
        return {.name = name};
    qCCritical(Logger::importer).noquote() << Logger::withPrivate(u"FlomoImporter: 保存附件失败 %1", reference);
    return {.whyNotStored = QStringLiteral("“%1”未能写入数据目录").arg(reference)};
}

std::optional<QString> FlomoImporter::copyInPieces(const QString &reference, FlomoMediaSource &media,
                                                   const QString &folder,
                                                   const AttachmentStorage::BeforeWrite &noteName, bool &whole) const
{
    // Stays true if saveStreamed() gives up before it calls the lambda, so saveOne() then reports
    // a failed write rather than a problem of the export.
    whole = true;
    // The first bytes are read apart, as the file is not held in memory whole; stream() below
    // begins at its start again.
    const std::optional<QString> extension =
        FlomoMediaRef::storedExtension(reference, media.head(reference, FileTypeDetector::signatureLength));
    return AttachmentStorage::saveStreamed(
        [&](const FileKit::Append &append) {
            whole = media.stream(reference, [&](QByteArrayView piece) {
                // A long copy is one item: a quit stops it, and the part written goes.
                CancellationError::throwIfRequested();
                append(piece);
                return true;
            });
            return whole;
        },
        extension, folder, noteName);
}
