#pragma once

#include <QImage>
#include <QWidget>

// A rendered image shown scaled to fit a width, its aspect kept, with rounded corners and
// a raised shadow. The image itself stays whole; only the drawing is scaled.
class ShareCardPreview : public QWidget {
    Q_OBJECT

public:
    // Room beside the image, on each side, for its shadow (the raised shadow's radius).
    static constexpr qreal sideRoom = 16;

    explicit ShareCardPreview(QWidget *parent = nullptr) : QWidget(parent) {}

    // The widest the image is drawn, in points; a smaller image keeps its own size.
    void setFitWidth(qreal width);
    void setImage(const QImage &image);
    const QImage &image() const { return m_image; }
    // The drawn image's frame inside the widget (the rest is room for the shadow).
    QRectF imageFrame() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QSizeF drawnSize() const;

    qreal m_fitWidth = 0;
    QImage m_image;
};
