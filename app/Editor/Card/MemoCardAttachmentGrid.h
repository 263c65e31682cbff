#pragma once

#include "Editor/Card/AttachmentDownloader.h"

#include <QMap>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

class AttachmentCardView;
class MemoCardAttachmentActions;
class MemoCardModel;
class QMenu;

// The card's non-audio attachments: images as 72-point thumbnails in columns 72 to 96 wide,
// then the other files as a column of file cards. Only the hovered cell shows its remove
// badge. A click opens (images in the viewer), the menu offers viewing, copying,
// downloading, the description, revealing and removal, and dragging one cell onto another
// reorders the memo's attachments. Thin over MemoCardAttachmentActions.
class MemoCardAttachmentGrid : public QWidget {
    Q_OBJECT
public:
    static constexpr int thumbnailSide = 72;
    static constexpr int maxColumnWidth = 96;
    static constexpr int spacing = 8;

    explicit MemoCardAttachmentGrid(MemoCardModel *card, QWidget *parent = nullptr);

    // Takes the card's current memo.
    void refresh();

    MemoCardAttachmentActions &actions() const { return *m_actions; }
    const QString &hoveredAttachment() const { return m_hovered; }
    // The cell of a stored name, null when it has none.
    AttachmentCardView *cell(const QString &storedName) const;
    // The menu of a cell, as it opens on a right click (made each time).
    QMenu *makeMenu(const QString &storedName);
    // Opens the description editor for the name.
    void editDescription(const QString &storedName);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    AttachmentCardView *makeCell(const QString &storedName);
    void setHovered(const QString &storedName, bool hovered);
    void layoutCells(int width);
    int columnsFor(int width) const;

    MemoCardModel *m_card;
    MemoCardAttachmentActions *m_actions;
    QStringList m_images;
    QStringList m_files;
    QMap<QString, AttachmentCardView *> m_cells;
    QString m_hovered;
    AttachmentDownloader m_downloader;
};
