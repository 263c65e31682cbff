#pragma once

#include "Settings/SettingsTab.h"

#include <QWidget>

// The sheet's tab bar: one equal-width button per tab on the control background; the
// selected one on the card colour, in bold. Colours and fonts are read at paint.
class SettingsTabBar : public QWidget {
    Q_OBJECT
public:
    explicit SettingsTabBar(QWidget *parent = nullptr);

    void setSelected(SettingsTab tab);
    SettingsTab selected() const { return m_selected; }
    // The rectangle of a tab's button.
    QRect tabRect(SettingsTab tab) const;

    QSize sizeHint() const override;

Q_SIGNALS:
    void tabClicked(SettingsTab tab);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    SettingsTab m_selected = SettingsTab::appearance;
};
