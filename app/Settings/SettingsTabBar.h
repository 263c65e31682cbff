#pragma once

#include "DesignSystem/DSPaintedButtons.h"
#include "Settings/SettingsTab.h"

#include <QWidget>
#include <optional>

// The sheet's tab bar: one equal-width button per tab on the control background; the
// selected one on the card colour, in bold. Colours and fonts are read at paint.
class SettingsTabBar : public QWidget, public DSPaintedButtons {
    Q_OBJECT
public:
    explicit SettingsTabBar(QWidget *parent = nullptr);

    void setSelected(SettingsTab tab);
    SettingsTab selected() const { return m_selected; }
    // The rectangle of a tab's button.
    QRect tabRect(SettingsTab tab) const;
    bool hasButtonAt(const QPoint &point) const override;

    QSize sizeHint() const override;

Q_SIGNALS:
    void tabClicked(SettingsTab tab);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    std::optional<SettingsTab> tabAt(const QPoint &point) const;

    SettingsTab m_selected = SettingsTab::appearance;
};
