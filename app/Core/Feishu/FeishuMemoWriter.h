#pragma once

#include "Core/Models/Memo.h"
#include "Core/Storage/DiskPaths.h"
#include "Core/Storage/StorageClock.h"

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QStringList>
#include <optional>

// Files chat messages as memos of a day: the two duplicate checks the intake asks first,
// the tag list of a Feishu memo, text memos and memos with attachments (through
// DayStore::createMemo on the root's write queue, under the day's next number) and the
// attachment bytes of an image or voice message. Nothing here throws: a failed write comes
// back as a failure text, a failed attachment as no name, an unreadable day as no match.
class FeishuMemoWriter {
public:
    struct WriteResult {
        std::optional<Memo> memo;
        // The error's text when no memo was written.
        QString failure;

        bool succeeded() const { return memo.has_value(); }
    };

    static inline const QString source = QStringLiteral("feishu");
    static inline const QString feishuTag = QStringLiteral("飞书");
    static inline const QString importTag = QStringLiteral("_feishu_import");
    static inline const QString messageTagPrefix = QStringLiteral("_feishu_msg_");

    explicit FeishuMemoWriter(DiskPaths paths, StorageClock clock = systemClock());

    // "飞书", "_feishu_import", "_feishu_msg_" + id (when not empty), the body's inline tags,
    // then the extra tags; each tag once, at its first place.
    static QStringList resolveTags(const QString &body, const std::optional<QString> &messageId,
                                   const QStringList &extraTags = {});

    // Whether a memo of the original day (today and yesterday when none is given) carries
    // the tag of this message id. An empty id is never a duplicate.
    bool isDuplicateMessageId(const QString &messageId, const std::optional<QDate> &originalDate) const;
    // Whether a Feishu memo of the original day (today when none is given) has the same
    // trimmed body. A blank body is never a duplicate.
    bool isDuplicateBody(const QString &body, const std::optional<QDate> &originalDate) const;

    WriteResult writeMemo(const QString &text, const QString &messageId, const QDate &day,
                          const QStringList &extraTags = {}) const;
    // The attachments must already lie in the day's folder (saveAttachment); the memo
    // only lists them.
    WriteResult writeMemoWithAttachments(const QString &body, const QStringList &attachments,
                                         const QString &messageId, const QDate &day) const;
    // Stores the bytes in the day's folder under a new name whose extension the bytes
    // themselves name, else `defaultExtension`; nothing when that fails.
    std::optional<QString> saveAttachment(const QByteArray &data, const QString &defaultExtension,
                                          const QDate &day) const;

private:
    WriteResult write(const QString &body, const QStringList &tags, const QStringList &attachments,
                      const QDate &day) const;
    QDate today() const;

    DiskPaths m_paths;
    StorageClock m_clock;
};
