#pragma once

#include "Core/DetectedLink.h"

#include <QAbstractButton>

class DSButton;
class QMenu;

// One listed link of the focus editor: its symbol, title and host, and an arrow, on a
// rounded tile. A click opens the link; the pencil over its corner and the context menu
// start a correction; the menu also copies or opens it.
class FocusLinkRow : public QAbstractButton {
    Q_OBJECT
public:
    explicit FocusLinkRow(const DetectedLink &link, QWidget *parent = nullptr);

    const DetectedLink &link() const { return m_link; }
    DSButton *editButton() const { return m_edit; }
    // The context menu's entries, built on first use.
    QMenu *contextMenu();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    void editRequested(const DetectedLink &link);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    void open() const;

    DetectedLink m_link;
    DSButton *m_edit;
    QMenu *m_menu = nullptr;
};
