#pragma once

#include "DesignSystem/DSPopoverPanel.h"

// A popup panel of the composer's toolbar, shown under its button (kept on screen) and
// closed by a click outside or Escape; announces when it closed so the button's flag follows.
class ComposerPopover : public DSPopoverPanel {
    Q_OBJECT
public:
    explicit ComposerPopover(QWidget *anchor);

    // Places the panel below the anchor, or above it when there is no room, and shows it.
    void showBelowAnchor();

Q_SIGNALS:
    void closed();

protected:
    void hideEvent(QHideEvent *event) override;

private:
    QWidget *m_anchor;
};
