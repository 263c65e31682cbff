#pragma once

#include "Editor/Sharing/ClipboardWriter.h"

// The system clipboard of the running QGuiApplication.
class QtClipboardWriter final : public ClipboardWriter {
public:
    bool writeTextAndHtml(const QString &plain, const QString &html) override;
    bool writeFileUrl(const QString &path, const QString &plainText) override;
    bool writeImage(const QImage &image) override;
};
