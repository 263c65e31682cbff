#pragma once

#include "Import/Dedao/DedaoListResponse.h"

#include <QDateTime>
#include <QStringList>
#include <optional>

// Turns one note of the Dedao notes service into the memo the sync writes. Pure.
namespace DedaoNoteConverter {

// The root tag of every synced memo.
inline const QString rootTag = QStringLiteral("得到大脑");
// The body line standing for content that held only images; the library finds image-only
// memos by it.
inline const QString imageOnlyPlaceholder = QStringLiteral("（原笔记只有图片，未同步图片内容）");

struct Draft {
    QString sourceId;
    QDateTime date; // the note's creation instant, local time
    QString time;   // "HH:mm" of it, seconds dropped
    QStringList tags;
    QString body;
    bool isImageOnly = false;

    bool operator==(const Draft &) const = default;
};

// Nothing without a note id, or without a creation time in "yyyy-MM-dd HH:mm:ss" local time.
std::optional<Draft> draft(const DedaoNote &note);
// Drops Markdown images and folds runs of three or more line feeds into two.
QString stripImages(const QString &text);
// The root tag, then "得到大脑/<name>" for each distinct usable name ("/" → "／", no "#").
QStringList sanitizedTags(const QStringList &names);

} // namespace DedaoNoteConverter
