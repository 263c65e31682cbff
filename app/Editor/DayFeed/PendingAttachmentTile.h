#pragma once

#include "Editor/DayFeed/PendingAttachmentEntry.h"

#include <QAbstractButton>
#include <QImage>
#include <QWidget>

class DSSpinner;
class WorkExecutor;

// One pending attachment in the composer's bar: a picture's thumbnail (read off the main
// thread at tile size, a spinner until then or for good when it cannot be read), or the
// file's symbol and name; a remove button sits on its top trailing corner.
class PendingAttachmentTile : public QWidget {
    Q_OBJECT
public:
    static constexpr int tileSize = 92;
    // How far the remove button stands out over the top and trailing edges.
    static constexpr int badgeOverhang = 8;

    PendingAttachmentTile(const PendingAttachmentEntry &entry, WorkExecutor &executor, QWidget *parent = nullptr);

    const PendingAttachmentEntry &entry() const { return m_entry; }
    bool hasThumbnail() const { return !m_thumbnail.isNull(); }
    QAbstractButton *removeButton() const { return m_remove; }

    QSize sizeHint() const override { return {tileSize + badgeOverhang, tileSize + badgeOverhang}; }

Q_SIGNALS:
    void removeRequested(const QString &storedName);
    void thumbnailLoaded();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QRectF tileRect() const;
    void loadThumbnail(WorkExecutor &executor);

    PendingAttachmentEntry m_entry;
    QImage m_thumbnail;
    DSSpinner *m_spinner = nullptr;
    QAbstractButton *m_remove;
};

// The dashed tile at the end of the bar that opens the file picker.
class PendingAttachmentAddTile : public QAbstractButton {
    Q_OBJECT
public:
    explicit PendingAttachmentAddTile(QWidget *parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
};
