#include "Import/NotesImporter.h"

#include "Core/Extensions/DateFormatters.h"
#include "Core/Extensions/TextKit.h"
#include "Core/Storage/Backup/CancellationError.h"
#include "Import/ImportTags.h"
#include "Import/NotesImportError.h"
#include "Import/NotesScriptRunner.h"

#include <QLocale>

NotesImporter::NotesImporter(DayStore dayStore, QString syncFolder, NotesScriptRunner &runner, StorageClock clock)
    : m_dayStore(std::move(dayStore)), m_syncFolder(std::move(syncFolder)), m_runner(runner), m_clock(std::move(clock))
{
}

QList<NotesNote> NotesImporter::fetchNotes(const Progress &onProgress) const
{
    if (onProgress)
        onProgress(QStringLiteral("正在打开备忘录…"));
    m_runner.ensureNotesIsRunning();
    if (onProgress)
        onProgress(QStringLiteral("正在读取笔记…（笔记多时需要一会儿）"));
    const NotesScriptOutcome outcome = m_runner.exportFolder(m_syncFolder);
    if (outcome.failure)
        throw NotesImportError::fromScriptFailure(*outcome.failure);
    if (!outcome.answer || TextKit::isBlank(*outcome.answer))
        throw NotesImportError::noAnswer();
    return NotesAnswer::decode(TextKit::trimWhitespaceAndNewlines(*outcome.answer));
}

QString NotesImporter::dedupKey(const QString &body)
{
    return TextKit::nfc(TextKit::trimWhitespaceAndNewlines(body));
}

QSet<QString> NotesImporter::existingKeys() const
{
    QSet<QString> keys;
    for (const QDate &day : m_dayStore.listAllDates()) {
        CancellationError::throwIfRequested();
        try {
            for (const Memo &memo : m_dayStore.listMemos(day)) {
                if (memo.tags.contains(ImportTags::notes))
                    keys.insert(dedupKey(memo.body));
            }
        } catch (const std::exception &) {
            // A day that cannot be listed holds no known keys.
        }
    }
    return keys;
}

QDateTime NotesImporter::dateOf(const NotesNote &note) const
{
    return note.creationDate ? *note.creationDate : m_clock();
}

std::optional<QString> NotesImporter::tagFromFolderPath(const QString &path)
{
    QStringList pieces;
    for (const QString &raw : path.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        QString piece = TextKit::trimWhitespaceAndNewlines(raw);
        piece.remove(QLatin1Char('#'));
        piece = TextKit::graphemePrefix(piece, folderPieceLength);
        if (!piece.isEmpty())
            pieces.append(piece);
    }
    if (pieces.isEmpty())
        return std::nullopt;
    return pieces.join(QLatin1Char('/'));
}

void NotesImporter::reportWrite(qsizetype position, qsizetype count, const Progress &onProgress)
{
    if (onProgress && (position % 5 == 0 || position == count))
        onProgress(QStringLiteral("正在写入 %1/%2").arg(position).arg(count));
}

ImportPreviewSummary NotesImporter::previewImport() const
{
    const QList<NotesNote> notes = fetchNotes({});
    const QSet<QString> keys = existingKeys();
    ImportPreviewSummary summary;
    summary.sourceName = sourceName;
    summary.totalItems = int(notes.size());
    QList<QDateTime> newDates;
    QSet<QString> newDays;
    for (const NotesNote &note : notes) {
        if (note.body.isEmpty()) {
            ++summary.emptyBodyCount;
            continue;
        }
        if (keys.contains(dedupKey(note.body)))
            continue;
        ++summary.newItems;
        const QDateTime date = dateOf(note);
        newDates.append(date);
        newDays.insert(DateFormatters::isoDate().string(date));
        if (const std::optional<QString> folderTag = tagFromFolderPath(note.folder)) {
            const QString tag = ImportTags::notesRoot + QLatin1Char('/') + *folderTag;
            if (!summary.tags.contains(tag))
                summary.tags.append(tag);
        }
    }
    summary.skippedItems = summary.totalItems - summary.newItems - summary.emptyBodyCount;
    summary.daysAffected = int(newDays.size());
    summary.dateRange = ImportPreviewSummary::dateRangeText(newDates);
    return summary;
}

NotesImporter::Result NotesImporter::importAll(const Progress &onProgress) const
{
    const QList<NotesNote> notes = fetchNotes(onProgress);
    const QString batchTag =
        ImportTags::notesBatchPrefix + QLocale::c().toString(m_clock(), QStringLiteral("yyyyMMddHHmmss"));
    // Taken once: notes of this run with the same text all become memos.
    const QSet<QString> keys = existingKeys();
    Result result;
    for (qsizetype i = 0; i < notes.size(); ++i) {
        CancellationError::throwIfRequested();
        const NotesNote &note = notes[i];
        const qsizetype position = i + 1;
        if (note.body.isEmpty()) {
            reportWrite(position, notes.size(), onProgress);
            continue;
        }
        if (keys.contains(dedupKey(note.body))) {
            ++result.skipped;
            reportWrite(position, notes.size(), onProgress);
            continue;
        }
        const QDateTime date = dateOf(note);
        DayStore::NewMemo content;
        content.body = note.body;
        content.tags = QStringList{ImportTags::notes, batchTag, ImportTags::notesRoot};
        if (const std::optional<QString> folderTag = tagFromFolderPath(note.folder))
            content.tags.append(ImportTags::notesRoot + QLatin1Char('/') + *folderTag);
        content.time = DateFormatters::timeOnly().string(date);
        content.source = source;
        try {
            m_dayStore.createMemo(date.date(), content);
        } catch (...) {
            result.errors.append(QStringLiteral("导入失败: ") + ZaveloError::describe(std::current_exception()));
            continue;
        }
        ++result.notesImported;
        reportWrite(position, notes.size(), onProgress);
    }
    return result;
}

int NotesImporter::deleteAllImportedNotes() const
{
    int deleted = 0;
    for (const QDate &day : m_dayStore.listAllDates()) {
        CancellationError::throwIfRequested();
        QList<Memo> memos;
        try {
            memos = m_dayStore.listMemos(day);
        } catch (const std::exception &) {
            continue;
        }
        for (const Memo &memo : std::as_const(memos)) {
            if (!memo.tags.contains(ImportTags::notes))
                continue;
            CancellationError::throwIfRequested();
            try {
                m_dayStore.deleteMemo(day, memo);
                ++deleted;
            } catch (const std::exception &) {
                // Frozen writes or a changed file: the memo stays.
            }
        }
    }
    return deleted;
}
