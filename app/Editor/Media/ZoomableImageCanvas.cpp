/*
 * Draws an image viewer with its overlaid controls and turns mouse, wheel, pinch and key input
 * into calls on the model. The model holds the zoom, offset and current image; its change signal
 * leads to followModel, which starts the animations and asks for a repaint. The canvas keeps only
 * what is in motion: the start and target of the current zoom, the animation values and the state
 * of the mouse press. Painting, hit testing and tooltips take their geometry from the same
 * rectangle methods, so a control is hit where it is drawn.
 */
#include "Editor/Media/ZoomableImageCanvas.h"

#include "DesignSystem/DSAnimation.h"
#include "DesignSystem/DSFonts.h"
#include "DesignSystem/DSIcons.h"
#include "DesignSystem/DSMotion.h"
#include "Editor/Media/ZoomableImageModel.h"

#include <QApplication>
#include <QFileInfo>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QPainter>
#include <QToolTip>

namespace {

const qreal edgePadding = 16;
const qreal smallButton = 28;
const qreal pagingButton = 38;

QColor white(qreal opacity)
{
    return QColor::fromRgbF(1, 1, 1, float(opacity));
}

QColor black(qreal opacity)
{
    return QColor::fromRgbF(0, 0, 0, float(opacity));
}

} // namespace

ZoomableImageCanvas::ZoomableImageCanvas(ZoomableImageModel *model, QWidget *parent, TimerKit::Scheduler scheduler)
    : QWidget(parent), m_model(model), m_scheduler(std::move(scheduler)), m_appear(new DSMotion(this, 0.0)),
      m_zoom(new DSMotion(this, 1.0)), m_zoomLabel(new DSMotion(this, 0.0)), m_spinner(new DSMotion(this))
{
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    // Qt then does not clear the background before painting, which relies on paintEvent filling
    // the whole widget.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // The turning spinner repaints only its own square.
    m_spinner->setRepaintsOwner(false);
    // The rectangle is rounded outwards, so the partly covered pixels at its edges are repainted
    // too.
    connect(m_spinner, &DSMotion::valueChanged, this, [this] { update(spinnerRect().toAlignedRect()); });
    connect(m_model, &ZoomableImageModel::changed, this, &ZoomableImageCanvas::followModel);
    // Called once by hand, so that the spinner and the zoom label match the model before its first
    // change.
    followModel();
}

void ZoomableImageCanvas::followModel()
{
    using namespace std::chrono_literals;
    using ZoomMotion = ZoomableImageModel::ZoomMotion;
    if (m_model->scale() != m_toScale || m_model->offset() != m_toOffset) {
        // The start is what the screen shows now, not the previous target, so a zoom interrupted
        // halfway goes on without a jump. Both values must be read before the targets and `m_zoom`
        // change, because they are computed from them.
        m_fromScale = shownScale();
        m_fromOffset = shownOffset();
        m_toScale = m_model->scale();
        m_toOffset = m_model->offset();
        // A pinch or a drag follows the pointer; a zoom to 1x and a reset ease along the
        // hover animation, any other zoom quickly.
        switch (m_model->zoomMotion()) {
        // At progress 1 the target itself is shown, with no animation in between.
        case ZoomMotion::immediate: m_zoom->jumpTo(1.0); break;
        case ZoomMotion::hover:
            m_zoom->jumpTo(0.0);
            m_zoom->animateTo(1.0, DS::Anims::hover());
            break;
        case ZoomMotion::quick:
            m_zoom->jumpTo(0.0);
            m_zoom->animateTo(1.0, DS::Animation::easeOut(150ms));
            break;
        }
    }
    m_zoomLabel->animateTo(m_model->showsZoomLabel() ? 1.0 : 0.0, DS::Anims::hover());
    const bool loading = m_model->currentImage().isNull() && !m_model->didFinishLoading();
    // The model may change several times during a load; a spinner already turning is left alone so
    // that it does not start over.
    if (loading && !m_spinner->isRepeating())
        m_spinner->cycle(1000ms);
    else if (!loading)
        m_spinner->stopRepeating();
    update();
}

qreal ZoomableImageCanvas::shownScale() const
{
    return DSMotion::mix(m_fromScale, m_toScale, m_zoom->value());
}

QPointF ZoomableImageCanvas::shownOffset() const
{
    return DSMotion::mix(m_fromOffset, m_toOffset, m_zoom->value());
}

qreal ZoomableImageCanvas::zoomLabelOpacity() const
{
    return m_zoomLabel->value();
}

qreal ZoomableImageCanvas::appearance() const
{
    return m_appear->value();
}

bool ZoomableImageCanvas::isSpinning() const
{
    return m_spinner->isRunning();
}

QRectF ZoomableImageCanvas::spinnerRect() const
{
    const QPointF c = QRectF(rect()).center();
    return QRectF(c.x() - 12, c.y() - 12, 24, 24);
}

void ZoomableImageCanvas::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The whole viewer fades in the first time it shows.
    if (!m_appeared) {
        using namespace std::chrono_literals;
        m_appeared = true;
        m_appear->animateTo(1.0, DS::Animation::easeOut(160ms));
    }
}

// Where a control is, in widget coordinates; an empty rectangle means it is not offered now. In a
// canvas 800 by 600, close starts at x 756 and copy at 718, leaving 10 between them, while
// previous and next start at y 538.
QRectF ZoomableImageCanvas::controlRect(Control control) const
{
    const qreal w = width();
    const qreal h = height();
    switch (control) {
    case Control::close: return QRectF(w - edgePadding - smallButton, edgePadding, smallButton, smallButton);
    case Control::copy: return QRectF(w - edgePadding - 2 * smallButton - 10, edgePadding, smallButton, smallButton);
    case Control::previous:
        return m_model->hasMultiple() ? QRectF(edgePadding, h - 24 - pagingButton, pagingButton, pagingButton)
                                      : QRectF();
    case Control::next:
        return m_model->hasMultiple()
            ? QRectF(w - edgePadding - pagingButton, h - 24 - pagingButton, pagingButton, pagingButton)
            : QRectF();
    case Control::reveal: {
        // Offered only once loading has ended without an image and there is a path to show.
        if (!m_model->currentImage().isNull() || !m_model->didFinishLoading() || !m_model->currentPath())
            return QRectF();
        const QFontMetrics metrics(DS::Fonts::ui(13));
        const qreal bw = metrics.horizontalAdvance(QStringLiteral("在文件管理器中显示")) + 24;
        return QRectF(w / 2 - bw / 2, h / 2 + 52, bw, 28);
    }
    case Control::none: break;
    }
    return QRectF();
}

ZoomableImageCanvas::Control ZoomableImageCanvas::controlAt(const QPointF &point) const
{
    // Controls that are not offered have an empty rectangle, which contains no point, so they need
    // no check here. The whole rectangle counts, including the corners outside the painted circle.
    for (Control control : {Control::close, Control::copy, Control::previous, Control::next, Control::reveal}) {
        if (controlRect(control).contains(point))
            return control;
    }
    return Control::none;
}

QString ZoomableImageCanvas::toolTipOf(Control control) const
{
    switch (control) {
    case Control::copy: return QStringLiteral("复制图片 (Ctrl+C)");
    case Control::close: return QStringLiteral("关闭 (Esc)");
    case Control::previous: return QStringLiteral("上一张 (←)");
    case Control::next: return QStringLiteral("下一张 (→)");
    default: return QString();
    }
}

QRectF ZoomableImageCanvas::imageRect() const
{
    const QSizeF image = m_model->currentImageSize();
    if (image.isEmpty())
        return QRectF();
    // At scale 1 the image fits the canvas whole, and the zoom multiplies that fitted size. A 4000
    // by 2000 image in a canvas 800 by 600 fits at 800 by 400; at scale 2 with an offset of (50,
    // 0) it is 1600 by 800 around (450, 300), so its top left corner lies at (-350, -100).
    const QSizeF fitted = image.scaled(size(), Qt::KeepAspectRatio) * shownScale();
    const QPointF centre = QRectF(rect()).center() + shownOffset();
    return QRectF(centre.x() - fitted.width() / 2, centre.y() - fitted.height() / 2, fitted.width(), fitted.height());
}

QRectF ZoomableImageCanvas::counterRect() const
{
    const QFontMetrics metrics(DS::Fonts::mono(12, QFont::Medium));
    const qreal width = metrics.horizontalAdvance(m_model->counterText()) + 20;
    // Centred on the row of the top buttons: with a text height of 15 the capsule is 25 high and
    // starts at 17.5, which puts its middle at 30, as for a 28 pixel button starting at 16.
    return QRectF(edgePadding, edgePadding + (smallButton - (metrics.height() + 10)) / 2, width, metrics.height() + 10);
}

QRectF ZoomableImageCanvas::zoomLabelRect() const
{
    const QFontMetrics metrics(DS::Fonts::mono(12, QFont::Medium));
    const qreal w = metrics.horizontalAdvance(m_model->zoomLabelText()) + 16;
    const qreal h = metrics.height() + 8;
    // Beside the next button rather than under it when there is one.
    const QRectF next = controlRect(Control::next);
    const qreal right = next.isEmpty() ? width() - 12 : next.left() - 10;
    // With a next button the label is centred on that button's height; without one it sits 12 from
    // the right and bottom edges.
    const qreal bottom = next.isEmpty() ? height() - 12 : next.center().y() + h / 2;
    return QRectF(right - w, bottom - h, w, h);
}

void ZoomableImageCanvas::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // Everything over the black ground fades in with the viewer.
    painter.setOpacity(appearance());

    const QImage image = m_model->currentImage();
    if (!image.isNull()) {
        painter.drawImage(imageRect(), image);
    } else if (m_model->didFinishLoading()) {
        // A null image alone does not mean failure: until loading has finished, the branch below
        // shows the spinner.
        paintFailurePanel(painter);
    } else {
        // An open ring going round once a second.
        painter.setPen(QPen(white(0.85), 2.2, Qt::SolidLine, Qt::RoundCap));
        // Qt measures arcs in sixteenths of a degree, counterclockwise from three o'clock. The
        // ring starts at the top and the angle falls as the value grows, so it turns clockwise: 0
        // gives 90 degrees, 0.25 gives 0. The span of 270 leaves a quarter open, and the inset of
        // 2 keeps the 2.2 wide pen inside the square that the spinner repaints.
        const int start = 90 - int(m_spinner->value() * 360);
        painter.drawArc(spinnerRect().adjusted(2, 2, -2, -2), start * 16, 270 * 16);
    }

    if (m_model->hasMultiple())
        paintCapsule(painter, counterRect(), m_model->counterText(), 0.7);
    paintRoundButton(painter, Control::copy,
                     m_model->copiedFeedback() ? QStringLiteral("checkmark") : QStringLiteral("doc.on.doc"), 14, 1.0);
    paintRoundButton(painter, Control::close, QStringLiteral("xmark"), 14, 1.0);
    if (m_model->hasMultiple()) {
        paintRoundButton(painter, Control::previous, QStringLiteral("chevron.left"), 16, 0.85);
        paintRoundButton(painter, Control::next, QStringLiteral("chevron.right"), 16, 0.85);
    }
    if (zoomLabelOpacity() > 0) {
        // setOpacity replaces the painter's opacity instead of multiplying it, so the fade of the
        // viewer is included again: both at 0.5 give 0.25. The label is painted last, so nothing
        // after it inherits this value.
        painter.setOpacity(appearance() * zoomLabelOpacity());
        paintCapsule(painter, zoomLabelRect(), m_model->zoomLabelText(), 0.8);
    }
}

void ZoomableImageCanvas::paintCapsule(QPainter &painter, const QRectF &rect, const QString &text,
                                       qreal textOpacity) const
{
    painter.setPen(Qt::NoPen);
    painter.setBrush(black(0.45));
    painter.drawRoundedRect(rect, rect.height() / 2, rect.height() / 2);
    painter.setFont(DS::Fonts::mono(12, QFont::Medium));
    painter.setPen(white(textOpacity));
    painter.drawText(rect, Qt::AlignCenter, text);
}

void ZoomableImageCanvas::paintRoundButton(QPainter &painter, Control control, const QString &symbol, int symbolSize,
                                           qreal symbolOpacity) const
{
    const QRectF area = controlRect(control);
    painter.setPen(Qt::NoPen);
    painter.setBrush(black(0.45));
    painter.drawEllipse(area);
    const QPixmap icon =
        DS::Icons::tinted(symbol, QSize(symbolSize, symbolSize), white(symbolOpacity), devicePixelRatioF());
    // The icon is placed by its size in points; the pixmap is made for the screen's pixel ratio.
    painter.drawPixmap(QPointF(area.center().x() - symbolSize / 2.0, area.center().y() - symbolSize / 2.0), icon);
}

void ZoomableImageCanvas::paintFailurePanel(QPainter &painter) const
{
    // The panel is stacked at fixed distances from the centre: the symbol from -48, the title from
    // -16, the file name from 14 to 32, and the button from 52, which controlRect decides. Moving
    // one part means checking the others.
    const QPointF c = QRectF(rect()).center();
    const int symbolSize = 22;
    painter.drawPixmap(
        QPointF(c.x() - symbolSize / 2.0, c.y() - 48),
        DS::Icons::tinted(QStringLiteral("photo"), QSize(symbolSize, symbolSize), white(0.75), devicePixelRatioF()));
    painter.setFont(DS::Fonts::ui(14));
    painter.setPen(white(0.9));
    painter.drawText(QRectF(c.x() - 200, c.y() - 16, 400, 22), Qt::AlignCenter, QStringLiteral("图片预览失败"));
    const QFont small = DS::Fonts::ui(11);
    painter.setFont(small);
    painter.setPen(white(0.55));
    const QString name = m_model->currentPath() ? QFileInfo(*m_model->currentPath()).fileName() : QString();
    // Cut in the middle, so that a long name keeps its beginning and its suffix; the 320 matches
    // the width of the rectangle it is drawn in.
    painter.drawText(QRectF(c.x() - 160, c.y() + 14, 320, 18), Qt::AlignCenter,
                     QFontMetrics(small).elidedText(name, Qt::ElideMiddle, 320));
    const QRectF button = controlRect(Control::reveal);
    if (button.isEmpty())
        return;
    painter.setPen(QPen(white(0.45), 1));
    painter.setBrush(white(0.12));
    // The half pixel inset puts the one pixel outline on pixel centres and keeps it within the
    // button's rectangle.
    painter.drawRoundedRect(button.adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
    painter.setFont(DS::Fonts::ui(13));
    painter.setPen(white(0.92));
    painter.drawText(button, Qt::AlignCenter, QStringLiteral("在文件管理器中显示"));
}

void ZoomableImageCanvas::resizeEvent(QResizeEvent *event)
{
    // The ratio goes first, so the model already has this screen's density when the new size
    // reaches it.
    m_model->setPixelRatio(devicePixelRatioF());
    m_model->setContainerSize(QSizeF(size()));
    QWidget::resizeEvent(event);
}

// Paging and copying are left to the model, whose change signal brings the result back; closing
// and revealing are only signalled to whoever owns the canvas.
void ZoomableImageCanvas::trigger(Control control)
{
    switch (control) {
    case Control::copy: m_model->copyCurrentImage(); break;
    case Control::close: Q_EMIT closeRequested(); break;
    case Control::previous: m_model->goPrevious(); break;
    case Control::next: m_model->goNext(); break;
    case Control::reveal:
        if (m_model->currentPath())
            Q_EMIT revealRequested(*m_model->currentPath());
        break;
    case Control::none: break;
    }
}

void ZoomableImageCanvas::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // Only remembered here: a control acts on release, and only if the pointer is still over it,
    // so sliding off cancels the press.
    m_pressedControl = controlAt(event->position());
    m_pressed = true;
    m_panning = false;
    m_pressPoint = event->position();
}

void ZoomableImageCanvas::mouseMoveEvent(QMouseEvent *event)
{
    // A press that began on a control does not become a pan, wherever the pointer goes.
    if (!m_pressed || m_pressedControl != Control::none)
        return;
    const QPointF translation = event->position() - m_pressPoint;
    // Small jitter still counts as a click: a move of (1, 1) is about 1.4 long and is ignored,
    // while (2, 0) starts a pan. Once panning, moving back near the press point goes on as a pan.
    if (!m_panning && std::hypot(translation.x(), translation.y()) < 2)
        return;
    m_panning = true;
    // The model receives the whole distance from the press point, not the step since the last
    // move.
    m_model->panChanged(translation);
}

void ZoomableImageCanvas::mouseReleaseEvent(QMouseEvent *event)
{
    // `m_pressed` is already false for the release that ends a double click, which therefore stops
    // here.
    if (event->button() != Qt::LeftButton || !m_pressed)
        return;
    m_pressed = false;
    if (m_pressedControl != Control::none) {
        if (controlAt(event->position()) == m_pressedControl)
            trigger(m_pressedControl);
        m_pressedControl = Control::none;
        return;
    }
    if (m_panning) {
        m_panning = false;
        m_model->panEnded();
        return;
    }
    if (m_pendingClick)
        m_pendingClick();
    // A single click waits for the double-click interval, because the first release of a double
    // click looks just the same. Until then `m_pendingClick` holds the call that cancels it.
    m_pendingClick = m_scheduler(this, std::chrono::milliseconds(QApplication::doubleClickInterval()), [this] {
        // Cleared before the model is told, so that no later click tries to cancel a timer that
        // has already fired.
        m_pendingClick = nullptr;
        m_model->singleClicked();
    });
}

void ZoomableImageCanvas::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || controlAt(event->position()) != Control::none)
        return;
    // The first click of the pair is still waiting; cancelling it keeps the model from seeing a
    // single click as well as the double one.
    if (m_pendingClick) {
        m_pendingClick();
        m_pendingClick = nullptr;
    }
    // The release that follows is no single click.
    m_pressed = false;
    m_model->doubleClicked(event->position());
}

void ZoomableImageCanvas::wheelEvent(QWheelEvent *event)
{
    // Pixel deltas come from devices that scroll finely, such as touchpads. The distance is still
    // taken from the angle delta when it has a vertical part, and from the pixel delta only when
    // it has none.
    const bool precise = !event->pixelDelta().isNull();
    const qreal delta = event->angleDelta().y() != 0 ? event->angleDelta().y() : event->pixelDelta().y();
    m_model->wheel(delta, precise, event->position());
    event->accept();
}

void ZoomableImageCanvas::keyPressEvent(QKeyEvent *event)
{
    if (m_model->handleArrowKey(event->key())) {
        event->accept();
        return;
    }
    // Keys the model does not take go to the base class, which leaves them unaccepted so that a
    // parent can handle them.
    QWidget::keyPressEvent(event);
}

bool ZoomableImageCanvas::event(QEvent *event)
{
    if (event->type() == QEvent::NativeGesture) {
        auto *gesture = static_cast<QNativeGestureEvent *>(event);
        switch (gesture->gestureType()) {
        case Qt::BeginNativeGesture: m_pinchFactor = 1.0; break;
        case Qt::ZoomNativeGesture:
            // Each event carries only the change since the last one, while the model wants the
            // factor since the pinch began, so the steps are multiplied up: 0.1 followed by 0.1
            // gives 1.21. The begin event sets the factor back to 1.
            m_pinchFactor *= 1.0 + gesture->value();
            m_model->pinchChanged(m_pinchFactor);
            break;
        case Qt::EndNativeGesture: m_model->pinchEnded(); break;
        default: break;
        }
        return true;
    }
    if (event->type() == QEvent::ToolTip) {
        auto *help = static_cast<QHelpEvent *>(event);
        const QString text = toolTipOf(controlAt(help->pos()));
        // Places without a control, and the reveal button, whose label already says what it does,
        // have no tip; one still showing from another control is hidden. The rectangle given to
        // showText makes Qt hide the tip once the pointer leaves that control.
        if (text.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), text, this, controlRect(controlAt(help->pos())).toRect());
        return true;
    }
    return QWidget::event(event);
}
