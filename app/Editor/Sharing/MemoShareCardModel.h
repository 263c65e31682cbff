#pragma once

#include "Core/Extensions/TimerKit.h"
#include "Editor/Sharing/MemoImageContent.h"
#include "Editor/Sharing/MemoImageRenderer.h"

#include <QImage>
#include <QObject>

// The state of a share card: renders the memo's poster a moment after it is asked to (so
// the panel shows first), holds the image, copies it to the clipboard and says "copied"
// for a while after each copy. Main thread; its delayed steps hold it weakly.
class MemoShareCardModel : public QObject {
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds renderDelay{50};
    static constexpr std::chrono::milliseconds copiedDuration{1500};

    // Always drawn as a poster, whatever `content.style` says.
    explicit MemoShareCardModel(const MemoImageContent &content,
                                TimerKit::Scheduler scheduler = TimerKit::mainThreadScheduler(),
                                QObject *parent = nullptr);

    // Starts a new rendering; the image of the rendering that ends last stays.
    void render();
    // Puts the image on the clipboard (ClipboardWriter::shared()); nothing without one.
    void copy();

    const QImage &image() const { return m_image; }
    bool isRendering() const { return m_isRendering; }
    // The last rendering ended without an image.
    bool hasFailed() const { return !m_isRendering && m_image.isNull() && m_rendered; }
    // The last rendering ended without an image because the poster is too tall for one.
    bool isTooTall() const { return hasFailed() && m_tooTall; }
    bool canCopy() const { return !m_image.isNull(); }
    bool isCopied() const { return m_copied; }

Q_SIGNALS:
    void changed();

private:
    void finishRendering(const MemoImageRenderer::Result &drawn);

    MemoImageContent m_content;
    TimerKit::Scheduler m_scheduler;
    QImage m_image;
    bool m_isRendering = true;
    bool m_rendered = false;
    bool m_tooTall = false;
    bool m_copied = false;
};
