#pragma once

#include "Core/Extensions/TimerKit.h"
#include "Editor/Media/ImagePreviewItem.h"

#include <QDialog>

class ZoomableImageCanvas;
class ZoomableImageModel;

// The image viewer: a window-modal dialog (at least 820 x 620) over the images of one
// memo, opened at the clicked one. It closes only when the user asks (Esc, the close
// button, a click on the unzoomed image); Ctrl+C copies the image shown.
class ZoomableImageView : public QDialog {
    Q_OBJECT
public:
    ZoomableImageView(const ImagePreviewItem &item, QWidget *parent = nullptr,
                      TimerKit::Scheduler scheduler = TimerKit::mainThreadScheduler());
    ~ZoomableImageView() override;

    // Makes the viewer, shows it window-modal and deletes it once closed.
    static ZoomableImageView *open(const ImagePreviewItem &item, QWidget *parent);

    const QUuid &itemId() const { return m_itemId; }
    ZoomableImageModel &model() { return *m_model; }
    ZoomableImageCanvas *canvas() const { return m_canvas; }

Q_SIGNALS:
    // The user asked to close; the dialog is closed by then.
    void dismissed();

public Q_SLOTS:
    void reject() override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    QUuid m_itemId;
    ZoomableImageModel *m_model;
    ZoomableImageCanvas *m_canvas;
    bool m_started = false;
};
