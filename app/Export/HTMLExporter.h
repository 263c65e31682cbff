#pragma once

#include "Core/Models/Memo.h"
#include "Core/Storage/Search/MemoEntry.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

class AttachmentManager;
class QIODevice;

// Turns memos into HTML: one memo as a file, one memo body as rich clipboard text, and one
// self-contained page of many memos whose attachments travel inside it as data URLs. Pure
// text apart from reading attachment files; no state, safe on any thread.
class HTMLExporter {
public:
    // `plain` leaves styling to the embedding page; `clipboard` puts inline styles on
    // headings, paragraphs and tables so a paste elsewhere keeps the dark look.
    enum class RenderMode { plain, clipboard };

    // The small line-oriented Markdown subset as HTML, blocks separated by "\n".
    static QString markdownToHTML(const QString &markdown, RenderMode mode);

    // The HTML file of one memo: its encoding (UTF-8) declared, then the fragment of its
    // time, body, images by path and tags; reads no file.
    static QString exportMemo(const Memo &memo, const QDate &date, const AttachmentManager &attachments);

    // The whole page of many memos in the given order; `now` is the generation time shown
    // in its header. Unreadable or unsafe attachments are left out.
    static QString exportMemosFlomo(const QList<MemoEntry> &memos, const AttachmentManager &attachments,
                                    const QDateTime &now);
    // The same bytes as exportMemosFlomo, as UTF-8, written attachment by attachment so at
    // most one attachment is in memory at a time. False on a write error.
    static bool writeMemosFlomo(QIODevice &out, const QList<MemoEntry> &memos, const AttachmentManager &attachments,
                                const QDateTime &now);

    // Writes that page to `path` whole or not at all (a temporary file beside it, renamed over
    // it when complete), streaming one attachment at a time: for a worker thread. Throws
    // FileError with the reason when it cannot be written.
    static void saveMemosFlomo(const QString &path, const QList<MemoEntry> &memos, const AttachmentManager &attachments,
                               const QDateTime &now);

    // One memo body for the clipboard: the clipboard rendering in a dark wrapper.
    static QString exportClipboardHTML(const QString &body);
};
