#pragma once

#include "DesignSystem/DSPopoverPanel.h"

#include <QList>

class QLabel;
class QVBoxLayout;
class ReviewLauncherModel;
class ReviewStyleRow;

// The launcher's popup, 260 wide: the monthly/annual switch and the period stepper above
// one row per offered style. Picking a style, or dismissing the popup, goes to the model.
class ReviewLauncherPopup : public DSPopoverPanel {
    Q_OBJECT
public:
    static constexpr int popupWidth = 260;

    explicit ReviewLauncherPopup(ReviewLauncherModel &model, QWidget *parent = nullptr);

    // Opens as a popup with its top-leading corner beside the anchor's trailing edge, or as
    // near as the screen lets it (DSPopupPlacement).
    void showBeside(QWidget *anchor);
    // Shows inside its parent instead of as a separate popup (for pictures of the column).
    void showEmbedded(const QPoint &at);
    QList<ReviewStyleRow *> styleRows() const { return m_rows; }
    QWidget *modeSwitch() const { return m_modeSwitch; }
    QLabel *periodLabel() const { return m_period; }

protected:
    void hideEvent(QHideEvent *event) override;

private:
    void refresh();
    void rebuildRows();

    ReviewLauncherModel &m_model;
    QWidget *m_modeSwitch;
    QLabel *m_modeText;
    QLabel *m_modeIcon;
    QLabel *m_period;
    QVBoxLayout *m_rowsLayout;
    QList<ReviewStyleRow *> m_rows;
    bool m_shownAnnual = false;
};
