#include "Editor/Sharing/MemoShareCardModel.h"

#include "Editor/Sharing/ClipboardWriter.h"
#include "Editor/Sharing/MemoImageDrawing.h"

#include <QPointer>

MemoShareCardModel::MemoShareCardModel(const MemoImageContent &content, TimerKit::Scheduler scheduler, QObject *parent)
    : QObject(parent), m_content(content), m_scheduler(std::move(scheduler))
{
    m_content.style = MemoImageStyle::poster;
}

void MemoShareCardModel::render()
{
    m_isRendering = true;
    Q_EMIT changed();
    // Neither step is cancelled when the card closes; each finds the model gone instead.
    m_scheduler(this, renderDelay, [self = QPointer(this)] {
        if (!self)
            return;
        // Diagrams are drawn from snapshots rendered beforehand; the poster waits for them.
        MemoImageDrawing::draw(self->m_content, self,
                               [self](const MemoImageRenderer::Result &drawn) { self->finishRendering(drawn); });
    });
}

void MemoShareCardModel::finishRendering(const MemoImageRenderer::Result &drawn)
{
    m_image = drawn.image;
    m_tooTall = drawn.failure == MemoImageRenderer::Failure::tooTall;
    m_rendered = true;
    m_isRendering = false;
    Q_EMIT changed();
}

void MemoShareCardModel::copy()
{
    if (m_image.isNull() || !ClipboardWriter::shared().writeImage(m_image))
        return;
    m_copied = true;
    Q_EMIT changed();
    // Every copy ends its own "copied"; a later copy does not extend an earlier one.
    m_scheduler(this, copiedDuration, [self = QPointer(this)] {
        if (!self)
            return;
        self->m_copied = false;
        Q_EMIT self->changed();
    });
}
