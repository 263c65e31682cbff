#pragma once

#include <QImage>
#include <QString>
#include <QWidget>

class DSSpinner;
class ImageCache;
class QPainter;
class QPainterPath;

// The thumbnail of an image file from the shared thumbnail cache, with a placeholder and a
// small turning spinner while it loads. A file that cannot be read (missing, or no image)
// leaves the placeholder with a picture symbol and nothing turning; showing the thumbnail
// again tries the file again. It keeps the last image while a new file loads, and starts no
// second load while one runs.
class AsyncThumbnail : public QWidget {
    Q_OBJECT
public:
    // `cache` null: the shared one.
    explicit AsyncThumbnail(QWidget *parent = nullptr, ImageCache *cache = nullptr);

    // Loads the new file when shown; the old image stays until the new one is there.
    void setFilePath(const QString &path);
    const QString &filePath() const { return m_path; }
    void setThumbnailSide(int side);
    // False (the default): fixed to the side, with an outline; true: fills the widget.
    void setFullSize(bool fullSize);

    const QImage &image() const { return m_image; }
    bool isLoading() const { return m_loading; }
    // The last load found no image.
    bool isMissing() const { return m_missing; }
    // The placeholder's spinner; null once an image is there or the file was found missing.
    DSSpinner *spinner() const { return m_spinner; }
    // Starts the load unless one is running.
    void load();

    QSize sizeHint() const override;

protected:
    void showEvent(QShowEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    ImageCache &cache() const;
    void followImage();
    void paintOutline(QPainter &painter, const QPainterPath &shape) const;

    ImageCache *m_cache;
    QString m_path;
    int m_side = 72;
    bool m_fullSize = false;
    QImage m_image;
    bool m_loading = false;
    bool m_missing = false;
    DSSpinner *m_spinner = nullptr;
};
