#pragma once

#include "DesignSystem/DSPopoverPanel.h"

// A popup panel of the composer's toolbar, shown at its button (DSPopupPlacement) and closed
// by a click outside or Escape; announces when it closed so the button's flag follows. Its
// content lies on `body()`.
class ComposerPopover : public DSPopoverPanel {
    Q_OBJECT
public:
    explicit ComposerPopover(QWidget *anchor);

    // Shows the panel centred below its button, or above it, wholly on the screen.
    void showAtAnchor();

Q_SIGNALS:
    void closed();

protected:
    void hideEvent(QHideEvent *event) override;

private:
    QWidget *m_anchor;
};
