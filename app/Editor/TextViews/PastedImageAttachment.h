#pragma once

#include <QByteArray>
#include <QList>
#include <QMetaType>
#include <QString>

// One pasted image for the host to store as an attachment: an image file already on disk,
// or encoded bytes with the extension their file gets.
struct PastedImageAttachment {
    QString filePath; // set for a file
    QByteArray data; // set for bytes
    QString fileExtension;

    static PastedImageAttachment file(const QString &path) { return {path, {}, {}}; }
    static PastedImageAttachment png(const QByteArray &bytes) { return {{}, bytes, QStringLiteral("png")}; }
    bool isFile() const { return !filePath.isEmpty(); }

    bool operator==(const PastedImageAttachment &) const = default;
};
