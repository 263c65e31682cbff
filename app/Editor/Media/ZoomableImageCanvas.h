#pragma once

#include "Core/Extensions/TimerKit.h"

#include <QPointF>
#include <QRectF>
#include <QWidget>

class DSMotion;
class ZoomableImageModel;

// The viewer's one painted widget: the image on black zoomed and panned by its model, the
// failure panel or a spinner, the position counter, the copy and close buttons, the paging
// buttons and the zoom label. Mouse, wheel, pinch and arrow keys go to the model; a single
// click waits for the double-click interval so that a double click is not also a click.
// The viewer fades in when first shown; zooms, resets and the zoom label's opacity ease as
// the model says, the spinner turns while an image loads.
class ZoomableImageCanvas : public QWidget {
    Q_OBJECT
public:
    enum class Control { none, copy, close, previous, next, reveal };

    ZoomableImageCanvas(ZoomableImageModel *model, QWidget *parent = nullptr,
                        TimerKit::Scheduler scheduler = TimerKit::mainThreadScheduler());

    // Where each control is drawn now; an empty rectangle when it is not shown.
    QRectF controlRect(Control control) const;
    Control controlAt(const QPointF &point) const;
    QString toolTipOf(Control control) const;
    // Where the current image is drawn, after fitting, zoom and pan as far as they have
    // eased.
    QRectF imageRect() const;
    qreal shownScale() const;
    QPointF shownOffset() const;
    // The zoom label's opacity, the whole viewer's, and whether the spinner turns.
    qreal zoomLabelOpacity() const;
    qreal appearance() const;
    bool isSpinning() const;

Q_SIGNALS:
    void closeRequested();
    void revealRequested(const QString &path);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool event(QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void followModel();
    QRectF spinnerRect() const;
    void trigger(Control control);
    void paintRoundButton(class QPainter &painter, Control control, const QString &symbol, int symbolSize,
                          qreal symbolOpacity) const;
    void paintFailurePanel(QPainter &painter) const;
    void paintCapsule(QPainter &painter, const QRectF &rect, const QString &text, qreal textOpacity) const;
    QRectF counterRect() const;
    QRectF zoomLabelRect() const;

    ZoomableImageModel *m_model;
    TimerKit::Scheduler m_scheduler;
    TimerKit::CancelAction m_pendingClick;
    Control m_pressedControl = Control::none;
    bool m_pressed = false;
    bool m_panning = false;
    QPointF m_pressPoint;
    qreal m_pinchFactor = 1.0;
    DSMotion *m_appear;
    DSMotion *m_zoom;
    DSMotion *m_zoomLabel;
    DSMotion *m_spinner;
    qreal m_fromScale = 1.0;
    qreal m_toScale = 1.0;
    QPointF m_fromOffset;
    QPointF m_toOffset;
    bool m_appeared = false;
};
