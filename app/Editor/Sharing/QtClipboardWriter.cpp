/*
 * Puts text, file links and images on the system clipboard. Each write fills one QMimeData and
 * passes it to place(), which hands it to the clipboard or deletes it and returns false. shared()
 * gives the installed writer, or the built-in one when none is installed.
 */
#include "Editor/Sharing/QtClipboardWriter.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QUrl>

#include <utility>

namespace {
ClipboardWriter *installedWriter = nullptr;

// The clipboard takes ownership of the data.
bool place(QMimeData *data)
{
    QClipboard *clipboard = QGuiApplication::clipboard();
    if (!clipboard) {
        delete data;
        return false;
    }
    clipboard->setMimeData(data);
    return true;
}
} // namespace

ClipboardWriter &ClipboardWriter::shared()
{
    static QtClipboardWriter qtWriter;
    return installedWriter ? *installedWriter : qtWriter;
}

ClipboardWriter *ClipboardWriter::setShared(ClipboardWriter *writer)
{
    // The result is null when the built-in writer was in use; passing it back restores that state.
    return std::exchange(installedWriter, writer);
}

bool QtClipboardWriter::writeTextAndHtml(const QString &plain, const QString &html)
{
    auto *data = new QMimeData;
    data->setText(plain);
    data->setHtml(html);
    return place(data);
}

bool QtClipboardWriter::writeFileUrl(const QString &path, const QString &plainText)
{
    auto *data = new QMimeData;
    data->setUrls({QUrl::fromLocalFile(path)});
    // Without a text of its own, the link offers its path to targets that paste text.
    data->setText(plainText.isEmpty() ? path : plainText);
    return place(data);
}

bool QtClipboardWriter::writeImage(const QImage &image)
{
    if (image.isNull())
        return false;
    auto *data = new QMimeData;
    data->setImageData(image);
    return place(data);
}
