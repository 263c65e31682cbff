/*
 * Writes imported memos through the day store and keeps their saved attachments in step: the files
 * already exist when a memo is written, so a write that fails must remove them again. create() and
 * completeTwin() both do this through discard() before an error goes on to the importer.
 */
#include "Import/FlomoMemoWriter.h"

#include "Core/Extensions/Logger.h"
#include "Core/Storage/DataWriteCoordinator.h"
#include "Core/Storage/FileError.h"
#include "Core/Storage/RootFiles.h"
#include "Import/ImportTags.h"

FlomoMemoWriter::FlomoMemoWriter(DayStore &dayStore) : m_dayStore(dayStore) {}

Memo FlomoMemoWriter::create(const QDate &day, const FlomoImportedMemo &imported, const QStringList &attachments) const
{
    DayStore::NewMemo content;
    content.body = imported.body;
    content.tags = imported.tags;
    content.tags.append(ImportTags::flomo);
    content.attachments = attachments;
    content.time = imported.time;
    content.source = source;
    try {
        return m_dayStore.createMemo(day, content);
    } catch (...) {
        discard(day, attachments);
        throw;
    }
}

std::optional<Memo> FlomoMemoWriter::completeTwin(const Memo &listed, const QDate &day,
                                                  const QStringList &attachments) const
{
    Memo completed = listed;
    completed.setAttachments(attachments);
    try {
        // The listed memo is what the importer read or wrote earlier, against which a change made
        // since shows up as a conflict; that is the one error not passed on.
        m_dayStore.updateMemo(completed, day, listed);
        return completed;
    } catch (const DataWriteCoordinator::WriteError &error) {
        discard(day, attachments);
        if (error.kind() != DataWriteCoordinator::WriteError::Kind::conflict)
            throw;
        qCInfo(Logger::importer).noquote() << QStringLiteral("FlomoImporter: 已有笔记在导入期间被修改，不补全它的附件");
        return std::nullopt;
    } catch (...) {
        discard(day, attachments);
        throw;
    }
}

void FlomoMemoWriter::discard(const QDate &day, const QStringList &attachments) const
{
    // Nothing to remove, so no write job is queued.
    if (attachments.isEmpty())
        return;
    const QString root = m_dayStore.paths().rootPath();
    // The callers are already handling an error, which a failed clean-up must not replace; hence a
    // std::exception ends here.
    try {
        DataWriteCoordinator::shared(root).write([&] {
            // Never through a link out of the root: a day folder that leads elsewhere holds
            // nothing this import saved, only files of the same names.
            const OpenFolder folder =
                RootFiles(root).openFolderToChange(m_dayStore.paths().attachmentDir(day), FileError::Kind::removeFailed);
            for (const QString &name : attachments)
                folder.removeFile(name);
        });
    } catch (const std::exception &) {
        // A frozen root takes no change at all; the files stay for the orphan finder.
    }
}
