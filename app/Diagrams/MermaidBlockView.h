#pragma once

#include "Diagrams/MermaidPicture.h"

#include <QPixmap>
#include <QString>
#include <QWidget>

// One diagram block of a rendered body: the renderer's picture of the diagram's page, drawn
// at the block's width. It is as wide as offered and exactly as tall as the page last
// reported, ignoring changes of half a point or less so page and layout cannot chase each
// other. A plain picture: it draws nothing until its picture comes, lets every click and
// wheel through to the card beneath, and asks for a picture only while it is shown (again
// when its width changes, showing the one it has meanwhile). When the renderer failed, the
// block shows the diagram's source as text.
class MermaidBlockView : public QWidget
{
    Q_OBJECT
public:
    static constexpr double maximumHeight = 20000;

    MermaidBlockView(const QString &code, double initialHeight, QWidget *parent);

    const QString &code() const { return m_code; }
    double renderedHeight() const { return m_renderedHeight; }
    // A height the page reported: a positive one counts, cut to maximumHeight.
    void applyReportedHeight(double height);
    bool hasPicture() const { return !m_picture.isNull(); }
    // Whether the picture shown is the one for the block's width, none being drawn or asked for.
    bool showsPictureForItsWidth() const
    {
        return hasPicture() && m_pictureWidth == width() && m_askedWidth == 0 && !m_askQueued;
    }
    bool showsSource() const { return m_failed; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void askForPictureSoon();
    void askForPicture();
    void takePicture(const MermaidPicture &picture, int width);

    QString m_code;
    double m_renderedHeight;
    QPixmap m_picture;
    // The width the picture shown (or the failure) is for, and the one being drawn now.
    int m_pictureWidth = 0;
    int m_askedWidth = 0;
    bool m_failed = false;
    bool m_askQueued = false;
};
