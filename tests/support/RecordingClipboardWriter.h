#pragma once

#include "Editor/Sharing/ClipboardWriter.h"

#include <QImage>
#include <QString>
#include <utility>
#include <vector>

// A clipboard that records what was placed on it and can be told to refuse. Install it
// for one test with ClipboardWriter::setShared (ScopedClipboardWriter does both).
class RecordingClipboardWriter : public ClipboardWriter {
public:
    struct Entry {
        enum class Kind { textAndHtml, fileUrl, image } kind;
        QString plain;
        QString html;
        QString path;
        QImage image;
    };

    // While false every write fails and leaves the recorded content alone.
    bool accepts = true;
    // Every accepted write, oldest first; the last one is the clipboard's content.
    std::vector<Entry> entries;
    int attempts = 0;

    bool writeTextAndHtml(const QString &plain, const QString &html) override
    {
        return record({Entry::Kind::textAndHtml, plain, html, {}, {}});
    }
    bool writeFileUrl(const QString &path, const QString &plainText) override
    {
        return record({Entry::Kind::fileUrl, plainText.isEmpty() ? path : plainText, {}, path, {}});
    }
    bool writeImage(const QImage &image) override { return record({Entry::Kind::image, {}, {}, {}, image}); }

    const Entry *current() const { return entries.empty() ? nullptr : &entries.back(); }

private:
    bool record(Entry entry)
    {
        ++attempts;
        if (!accepts)
            return false;
        entries.push_back(std::move(entry));
        return true;
    }
};

// Installs a recording clipboard for the lifetime of the object.
class ScopedClipboardWriter : public RecordingClipboardWriter {
public:
    ScopedClipboardWriter() : m_previous(ClipboardWriter::setShared(this)) {}
    ~ScopedClipboardWriter() override { ClipboardWriter::setShared(m_previous); }
    ScopedClipboardWriter(const ScopedClipboardWriter &) = delete;
    ScopedClipboardWriter &operator=(const ScopedClipboardWriter &) = delete;

private:
    ClipboardWriter *m_previous;
};
