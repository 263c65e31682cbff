/*
 * Wires one model and one canvas into a dialog and turns their signals into dialog actions. The
 * model's dismiss signal and the canvas's close signal both end in reject(), which closes the
 * dialog before emitting dismissed(). loadCurrent() waits for the first show event rather than
 * running in the constructor.
 */
#include "Editor/Media/ZoomableImageView.h"

#include "Editor/Media/AttachmentOpener.h"
#include "Editor/Media/ZoomableImageCanvas.h"
#include "Editor/Media/ZoomableImageModel.h"

#include <QShortcut>
#include <QVBoxLayout>

ZoomableImageView::ZoomableImageView(const ImagePreviewItem &item, QWidget *parent, TimerKit::Scheduler scheduler)
    : QDialog(parent), m_itemId(item.id),
      m_model(new ZoomableImageModel(QStringList(item.filePaths.begin(), item.filePaths.end()), item.startIndex, this))
{
    m_model->setScheduler(scheduler);
    m_canvas = new ZoomableImageCanvas(m_model, this, scheduler);
    setWindowTitle(QStringLiteral("图片预览"));
    setWindowModality(Qt::WindowModal);
    setMinimumSize(820, 620);
    resize(960, 720);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_canvas);

    auto *copy = new QShortcut(QKeySequence::Copy, this);
    connect(copy, &QShortcut::activated, m_model, &ZoomableImageModel::copyCurrentImage);
    connect(m_model, &ZoomableImageModel::dismissRequested, this, &ZoomableImageView::reject);
    connect(m_canvas, &ZoomableImageCanvas::closeRequested, this, &ZoomableImageView::reject);
    connect(m_canvas, &ZoomableImageCanvas::revealRequested, this,
            [](const QString &path) { AttachmentOpener::reveal(path); });
}

ZoomableImageView::~ZoomableImageView() = default;

ZoomableImageView *ZoomableImageView::open(const ImagePreviewItem &item, QWidget *parent)
{
    auto *viewer = new ZoomableImageView(item, parent);
    // Closing schedules the deletion, so callers must not use the returned pointer after that.
    viewer->setAttribute(Qt::WA_DeleteOnClose);
    viewer->show();
    return viewer;
}

void ZoomableImageView::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    m_canvas->setFocus();
    // Hiding and showing the dialog again brings another show event; the flag keeps the load to
    // the first.
    if (!m_started) {
        m_started = true;
        m_model->loadCurrent();
    }
}

void ZoomableImageView::reject()
{
    // Delete-on-close defers the deletion to the event loop, so this object still exists for the
    // emit below.
    QDialog::reject();
    Q_EMIT dismissed();
}
