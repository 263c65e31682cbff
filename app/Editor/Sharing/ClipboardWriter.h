#pragma once

#include <QString>

class QImage;

// Puts a copy on the system clipboard. Each call replaces the clipboard's whole content and
// returns false when nothing was placed (the clipboard is then left as it was).
//
// Views take the process-wide writer from shared(); tests replace it with setShared() and
// restore the previous one afterwards.
class ClipboardWriter {
public:
    virtual ~ClipboardWriter() = default;

    // Plain text beside its HTML form (text/plain + text/html).
    virtual bool writeTextAndHtml(const QString &plain, const QString &html) = 0;
    // A file, as text/uri-list beside `plainText` as text/plain (the path when empty).
    virtual bool writeFileUrl(const QString &path, const QString &plainText = QString()) = 0;
    // One image.
    virtual bool writeImage(const QImage &image) = 0;

    // The writer views use: a QtClipboardWriter unless replaced.
    static ClipboardWriter &shared();
    // Replaces the shared writer (null restores the Qt one); returns the one it replaced.
    // The caller keeps ownership and keeps it alive while installed.
    static ClipboardWriter *setShared(ClipboardWriter *writer);
};
