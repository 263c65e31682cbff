/*
 * Keeps a note on disk of the attachment files saved for a memo that is not yet written, so that
 * an interrupted save can be cleared up. add() extends the note, and listed() removes it once the
 * memo names the files. Without listed(), the destructor settles the note: it deletes the noted
 * files that no memo of the day lists, then the note. settleLeftovers() does the same for notes
 * left in the meta folder, passing over claimed ones.
 */
#include "Core/Storage/AttachmentSaveNote.h"

#include "Core/Extensions/DateKit.h"
#include "Core/Extensions/Logger.h"
#include "Core/Extensions/TextKit.h"
#include "Core/Storage/DataWriteCoordinator.h"
#include "Core/Storage/DayStore.h"
#include "Core/Storage/ReadLimits.h"
#include "Core/Storage/RootFiles.h"
#include "Core/Storage/VersionStore.h"

namespace {

// settleLeftovers() knows notes by this prefix and suffix alone; after a change to either, notes
// already on disk would no longer be found.
const QString attachmentSaveNotePrefix = QStringLiteral("attachment-save-");
const QString attachmentSaveNoteSuffix = QStringLiteral(".txt");

QString attachmentSaveNotePath(const DayStore &dayStore, const QString &fileName)
{
    return dayStore.paths().metaDir() + QLatin1Char('/') + fileName;
}

} // namespace

AttachmentSaveNote::AttachmentSaveNote(DayStore &dayStore, const QDate &day)
    : m_dayStore(dayStore), m_day(day),
      m_fileName(attachmentSaveNotePrefix + TextKit::newUuidText() + attachmentSaveNoteSuffix), m_claim(m_fileName)
{
}

AttachmentSaveNote::~AttachmentSaveNote()
{
    // Without names add() has written no note, so there is nothing to settle.
    if (m_done || m_names.isEmpty())
        return;
    // An exception leaving a destructor would end the process, so a failure is only logged and the
    // note stays for settleLeftovers().
    try {
        DataWriteCoordinator::shared(m_dayStore.paths().rootPath()).write([&] { settle(m_dayStore, m_fileName); });
    } catch (const std::exception &error) {
        qCCritical(Logger::storage).noquote()
            << QStringLiteral("⚠️ 未能清除为未写入的笔记保存的附件，下次启动时再清除：%1")
                   .arg(Logger::privateValue(QString::fromUtf8(error.what())));
    }
}

void AttachmentSaveNote::add(const QString &name)
{
    m_names.append(name);
    const RootFiles files(m_dayStore.paths().rootPath());
    files.makePath(m_dayStore.paths().metaDir());
    // Rewrites the whole note each time, the day first and then one name per line: after a.png and
    // b.jpg it has three lines. settle() relies on this order.
    files.writeAtomically(attachmentSaveNotePath(m_dayStore, m_fileName),
                          (DateKit::dayText(m_day) + QLatin1Char('\n') + m_names.join(QLatin1Char('\n'))).toUtf8());
}

void AttachmentSaveNote::listed()
{
    // Set before the removal is tried, so the destructor does not settle the note even when
    // removing it fails.
    m_done = true;
    if (m_names.isEmpty())
        return;
    const QString root = m_dayStore.paths().rootPath();
    try {
        DataWriteCoordinator::shared(root).write(
            [&] { RootFiles(root).removeFile(attachmentSaveNotePath(m_dayStore, m_fileName)); });
    } catch (const std::exception &) {
        // The next start finds every noted file listed and only removes the note.
    }
}

int AttachmentSaveNote::settleLeftovers(DayStore &dayStore)
{
    const QString root = dayStore.paths().rootPath();
    int removed = 0;
    try {
        DataWriteCoordinator::shared(root).write([&] {
            QStringList names;
            try {
                names = RootFiles(root).entryNames(dayStore.paths().metaDir());
            } catch (const std::exception &) {
                return; // no notes at all
            }
            for (const QString &name : std::as_const(names)) {
                if (!name.startsWith(attachmentSaveNotePrefix) || !name.endsWith(attachmentSaveNoteSuffix)
                    || ScratchClaim::isClaimed(name))
                    continue;
                // Caught for each note, so one that cannot be read does not keep the others from
                // being settled.
                try {
                    removed += settle(dayStore, name);
                } catch (const std::exception &error) {
                    qCCritical(Logger::storage).noquote()
                        << QStringLiteral("⚠️ 无法清除中断的保存留下的附件：%1")
                               .arg(Logger::privateValue(QString::fromUtf8(error.what())));
                }
            }
        });
    } catch (const std::exception &error) {
        qCCritical(Logger::storage).noquote() << QStringLiteral("⚠️ 无法清除中断的保存留下的附件：%1")
                                                     .arg(Logger::privateValue(QString::fromUtf8(error.what())));
    }
    if (removed > 0)
        qCInfo(Logger::storage).noquote() << QStringLiteral("已清除中断的保存留下的、没有笔记列出的附件：%1 个").arg(removed);
    return removed;
}

int AttachmentSaveNote::settle(DayStore &dayStore, const QString &fileName)
{
    const DiskPaths &paths = dayStore.paths();
    const RootFiles files(paths.rootPath());
    const QString note = attachmentSaveNotePath(dayStore, fileName);
    const QStringList lines = files.readUtf8(note, ReadLimits::record).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    const std::optional<QDate> day = lines.isEmpty() ? std::nullopt : DateKit::parseDay(lines.first());
    int removed = 0;
    // A note without a readable day or without names, or whose day has no attachment folder, skips
    // the deletions but is still removed below.
    if (day && lines.size() > 1 && RootFiles::kindAt(paths.attachmentDir(*day))) {
        const std::optional<QSet<QString>> listed = dayStore.attachmentsListedInDay(*day);
        // Returns before the note is removed, so a later start can try again.
        if (!listed)
            return 0; // a memo of the day cannot be read: what it lists is unknown, so all stays
        const OpenFolder folder = files.openFolderToChange(paths.attachmentDir(*day), FileError::Kind::removeFailed);
        for (const QString &name : lines.mid(1)) {
            // The count rises only when removeFile() reports success, so a noted file that is
            // already gone adds nothing.
            if (VersionStore::isSafeFilename(name) && !listed->contains(name) && folder.removeFile(name))
                ++removed;
        }
    }
    // Comes last: an exception during the deletions leaves the note in place for another attempt.
    files.removeFile(note);
    return removed;
}
