/*
 * Turns chat messages into memos through DayStore, and recognises repeats by reading those memos
 * back. The duplicate checks rely on what the write path leaves behind: the message-id tag added
 * by resolveTags() and the source mark set in write(). If either changes, memos already on disk
 * are no longer matched. A DayStore is made for each call that needs one, so nothing but the paths
 * and the clock is kept between calls.
 */
#include "Core/Feishu/FeishuMemoWriter.h"

#include "Core/Extensions/Logger.h"
#include "Core/Storage/AttachmentStorage.h"
#include "Core/Storage/DayStore.h"
#include "Core/Storage/FileTypeDetector.h"
#include "Core/Storage/MemoStore.h"
#include "Core/TagParser.h"

namespace {

// A day that fails to list counts as empty, so a check over two days still looks at the other one.
QList<Memo> FeishuMemoWriterMemosOf(const DayStore &store, const QDate &day)
{
    try {
        return store.listMemos(day);
    } catch (const std::exception &) {
        return {};
    }
}

} // namespace

FeishuMemoWriter::FeishuMemoWriter(DiskPaths paths, StorageClock clock)
    : m_paths(std::move(paths)), m_clock(std::move(clock))
{
}

QDate FeishuMemoWriter::today() const
{
    return m_clock().date();
}

QStringList FeishuMemoWriter::resolveTags(const QString &body, const std::optional<QString> &messageId,
                                          const QStringList &extraTags)
{
    QStringList tags{feishuTag, importTag};
    if (messageId && !messageId->isEmpty())
        tags.append(messageTagPrefix + *messageId);
    // With id "m1", inline tags 旅行 and 飞书 and the extra tag 旅行, the result is 飞书, _feishu_import,
    // _feishu_msg_m1, 旅行: both repeats are skipped.
    for (const QStringList &more : {TagParser::tags(body), extraTags}) {
        for (const QString &tag : more) {
            if (!tags.contains(tag))
                tags.append(tag);
        }
    }
    return tags;
}

bool FeishuMemoWriter::isDuplicateMessageId(const QString &messageId, const std::optional<QDate> &originalDate) const
{
    if (messageId.isEmpty())
        return false;
    const QString sought = messageTagPrefix + messageId;
    // Yesterday is included for messages that arrive again after midnight: a memo filed at 23:58
    // is still found at 00:05. A given date limits the search to that day.
    const QList<QDate> days = originalDate ? QList<QDate>{*originalDate} : QList<QDate>{today(), today().addDays(-1)};
    const DayStore store(m_paths, m_clock);
    for (const QDate &day : days) {
        for (const Memo &memo : FeishuMemoWriterMemosOf(store, day)) {
            if (memo.tags.contains(sought))
                return true;
        }
    }
    return false;
}

bool FeishuMemoWriter::isDuplicateBody(const QString &body, const std::optional<QDate> &originalDate) const
{
    const QString trimmed = body.trimmed();
    if (trimmed.isEmpty())
        return false;
    const DayStore store(m_paths, m_clock);
    // Without a date only today is searched, so the same text sent again the next day is not a
    // duplicate.
    for (const Memo &memo : FeishuMemoWriterMemosOf(store, originalDate.value_or(today()))) {
        // The source must match too: a memo with the same text that came from elsewhere does not
        // block the message. Both bodies are trimmed, so "买牛奶 " equals "买牛奶".
        if (memo.source == source && memo.body.trimmed() == trimmed)
            return true;
    }
    return false;
}

FeishuMemoWriter::WriteResult FeishuMemoWriter::writeMemo(const QString &text, const QString &messageId,
                                                          const QDate &day, const QStringList &extraTags) const
{
    WriteResult result = write(text, resolveTags(text, messageId, extraTags), {}, day);
    if (result.memo)
        qCInfo(Logger::feishu).noquote() << QStringLiteral("已记录 seq=%1").arg(result.memo->seqNumber);
    return result;
}

FeishuMemoWriter::WriteResult FeishuMemoWriter::writeMemoWithAttachments(const QString &body,
                                                                         const QStringList &attachments,
                                                                         const QString &messageId,
                                                                         const QDate &day) const
{
    WriteResult result = write(body, resolveTags(body, messageId), attachments, day);
    if (result.memo)
        qCInfo(Logger::feishu).noquote()
            << QStringLiteral("已记录 seq=%1 attachments=%2").arg(result.memo->seqNumber).arg(attachments.size());
    return result;
}

// Shared end of both write methods. The result holds either the memo or the error's text, and
// callers tell them apart by the memo, not by whether the text is empty.
FeishuMemoWriter::WriteResult FeishuMemoWriter::write(const QString &body, const QStringList &tags,
                                                      const QStringList &attachments, const QDate &day) const
{
    DayStore::NewMemo content;
    content.body = body;
    content.tags = tags;
    content.attachments = attachments;
    content.source = source;
    try {
        // Made inside the try block, so an error while opening the store also comes back as a
        // failure text.
        DayStore store(m_paths, m_clock);
        return {store.createMemo(day, content), QString()};
    } catch (...) {
        return {std::nullopt, ZaveloError::describe(std::current_exception())};
    }
}

// The returned name carries no folder. The memo that lists it must be written for the same day, or
// the name would be looked up in another day's folder.
std::optional<QString> FeishuMemoWriter::saveAttachment(const QByteArray &data, const QString &defaultExtension,
                                                        const QDate &day) const
{
    // Nothing goes into a day whose memo would be refused.
    if (MemoStore::dayTakesNoChanges(m_paths, day))
        return std::nullopt;
    const QString extension = FileTypeDetector::magicExtension(data).value_or(defaultExtension);
    return AttachmentStorage::save(data, extension, m_paths.attachmentDir(day));
}
