#pragma once

#include <QFrame>

// A popup panel of the focus editor (font size, cheatsheet, share card host), shown under
// the control that opened it and kept on screen; closed by a click outside or Escape. It
// announces when it closed so the control's flag follows.
class FocusPopover : public QFrame {
    Q_OBJECT
public:
    explicit FocusPopover(QWidget *anchor);

    // Places the panel below the anchor, or above it when there is no room, and shows it.
    void showBelowAnchor();
    QWidget *anchor() const { return m_anchor; }

Q_SIGNALS:
    void closed();

protected:
    void paintEvent(QPaintEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    QWidget *m_anchor;
};
