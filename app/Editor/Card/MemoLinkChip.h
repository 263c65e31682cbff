#pragma once

#include "Core/DetectedLink.h"

#include <QAbstractButton>

class QMenu;

// One link of a memo body as a chip: the link's symbol on an accent tile and its host.
// A click opens the link with the desktop's handler; the context menu copies or opens it.
class MemoLinkChip : public QAbstractButton {
    Q_OBJECT
public:
    explicit MemoLinkChip(const DetectedLink &link, QWidget *parent = nullptr);

    const DetectedLink &link() const { return m_link; }
    // The context menu's entries, built on first use.
    QMenu *contextMenu();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    void open() const;

    DetectedLink m_link;
    QMenu *m_menu = nullptr;
};
