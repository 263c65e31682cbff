#pragma once

#include "DesignSystem/DSPaintedButtons.h"
#include "Editor/Media/AttachmentCardStyle.h"

#include <QString>
#include <QStringList>
#include <QWidget>
#include <optional>

class AsyncThumbnail;
class DSMotion;
class ImageCache;
class QMimeData;

// One attachment as a small clickable card: an image as a square thumbnail, any other
// file as a card with a colour bar, a type symbol and its display name (never wider than
// 280). It can carry a round remove badge overhanging its top-right corner and a one-line
// description along its bottom edge. It knows nothing of memos: the caller gives it the
// file, the texts and listens to its two signals. The card and the badge are its buttons.
class AttachmentCardView : public QWidget, public DSPaintedButtons {
    Q_OBJECT
public:
    struct Content {
        QString filename;
        QString filePath;
        std::optional<QString> description;
        std::optional<QString> originalName;
        bool isImage = false;
        AttachmentCardStyle style = AttachmentCardStyle::compact;
        bool showRemoveButton = false;
    };

    // How far the badge overhangs the card, and so the widget's margin above and right.
    static constexpr int badgeOverhang = 5;
    static constexpr int badgeSize = 16;

    explicit AttachmentCardView(QWidget *parent = nullptr, ImageCache *cache = nullptr);

    void setContent(const Content &content);
    const Content &content() const { return m_content; }
    void setShowRemoveButton(bool show);
    // The card can be dragged onto another of its grid, which reports it through cellDropped.
    // Off by default.
    void setReorderable(bool reorderable);
    // What dragging the card of `storedName` offers: the name as plain text, for whatever
    // takes text, and in a format of its own, the only offer a card takes. A text dragged from
    // elsewhere is refused, not told it was moved, which would delete it where it came from.
    static QMimeData *dragData(const QString &storedName);

    // The nine image extensions, lower case: the one image test of the grid and the cells.
    static const QStringList &imageExtensions();
    static bool isPreviewableImage(const QString &path);

    // The card itself and its badge, in widget coordinates.
    QRect cardRect() const;
    QRect badgeRect() const;
    bool hasButtonAt(const QPoint &point) const override;
    // The name a file card shows.
    QString displayName() const;
    bool isHovered() const { return m_hovered; }
    // How far the file card's hover outline has come, 0 to 1.
    qreal hoverProgress() const;
    AsyncThumbnail *thumbnail() const { return m_thumbnail; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    void openRequested();
    void removeRequested();
    // The pointer entered or left the widget.
    void hoverChanged(bool hovered);
    // The card of `storedName`, another than this one, was dropped on it.
    void cellDropped(const QString &storedName);

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    bool isOnBadge(const QPoint &point) const;
    void applySize();
    void paintFileCard(class QPainter &painter) const;
    void followHover();
    void paintBadge(QPainter &painter) const;
    void paintCaption(QPainter &painter) const;

    Content m_content;
    AsyncThumbnail *m_thumbnail;
    QWidget *m_decoration;
    bool m_hovered = false;
    DSMotion *m_hoverLook;
    bool m_pressedOnBadge = false;
    bool m_pressed = false;
    QPoint m_pressPoint;
    bool m_reorderable = false;
};
