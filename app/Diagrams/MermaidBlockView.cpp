#include "Diagrams/MermaidBlockView.h"

#include "Diagrams/MermaidPictureStore.h"
#include "DesignSystem/DSColors.h"
#include "DesignSystem/DSFonts.h"

#include <QPainter>
#include <cmath>

MermaidBlockView::MermaidBlockView(const QString &code, double initialHeight, QWidget *parent)
    : QWidget(parent)
    , m_code(code)
    , m_renderedHeight(initialHeight)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    setFixedHeight(static_cast<int>(std::ceil(m_renderedHeight)));
}

void MermaidBlockView::applyReportedHeight(double height)
{
    if (!(height > 0))
        return;
    height = std::min(height, maximumHeight);
    if (std::abs(height - m_renderedHeight) <= 0.5)
        return;
    m_renderedHeight = height;
    setFixedHeight(static_cast<int>(std::ceil(m_renderedHeight)));
}

void MermaidBlockView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    askForPictureSoon();
}

void MermaidBlockView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    askForPictureSoon();
}

void MermaidBlockView::askForPictureSoon()
{
    // Once the layout that showed or resized the block has settled: a card is often laid out
    // at more than one width before it is drawn, and each picture costs the renderer a page.
    if (m_askQueued)
        return;
    m_askQueued = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_askQueued = false;
            askForPicture();
        },
        Qt::QueuedConnection);
}

void MermaidBlockView::askForPicture()
{
    const int width = this->width();
    if (!isVisible() || width <= 0 || width == m_pictureWidth || m_askedWidth != 0)
        return;
    MermaidPictureStore &store = MermaidPictureStore::shared();
    const double scale = devicePixelRatioF();
    if (const std::optional<MermaidPicture> kept = store.picture(m_code, width, scale)) {
        takePicture(*kept, width);
        return;
    }
    m_askedWidth = width;
    store.request(m_code, width, scale, this, [this, width](const MermaidPicture &picture) {
        m_askedWidth = 0;
        takePicture(picture, width);
        // The width may have changed while this one was drawn.
        askForPicture();
    });
}

void MermaidBlockView::takePicture(const MermaidPicture &picture, int width)
{
    m_pictureWidth = width;
    m_failed = picture.failed && m_picture.isNull();
    if (!picture.failed) {
        m_picture = QPixmap::fromImage(picture.image);
        if (picture.reportedHeight)
            applyReportedHeight(*picture.reportedHeight);
    }
    update();
}

void MermaidBlockView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    if (!m_picture.isNull()) {
        // Drawn for another width while the block changes its own: centred, as the page
        // centres its diagram, until the picture for this width comes.
        const double pictureWidth = m_picture.deviceIndependentSize().width();
        painter.drawPixmap(QPointF(std::round((width() - pictureWidth) / 2), 0), m_picture);
        return;
    }
    if (m_failed) {
        painter.setFont(DS::Fonts::mono(12));
        painter.setPen(DS::Colors::secondaryText());
        painter.drawText(rect().adjusted(12, 12, -12, -12), Qt::AlignLeft | Qt::AlignTop | Qt::TextWrapAnywhere, m_code);
    }
}
