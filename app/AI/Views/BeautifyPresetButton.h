#pragma once

#include "AI/Views/BeautifyPreset.h"

#include "DesignSystem/DSAnimation.h"

#include <QAbstractButton>

class DSMotion;

// One row of the rewrite chat's preset list: "N." in the accent colour and the title on a
// rounded field; the whole row is pressable. A row that comes or goes fades in or out; one
// on its way out takes no clicks.
class BeautifyPresetButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit BeautifyPresetButton(const BeautifyPreset &preset, QWidget *parent = nullptr);

    const BeautifyPreset &preset() const { return m_preset; }

    // Fades in from where it is, or out (then announces left()).
    void setShown(bool shown, const DS::Animation &animation);
    // A new row: fades in from nothing.
    void appear(const DS::Animation &animation);
    bool isLeaving() const { return m_leaving; }
    // How far it has faded in, 0 to 1.
    qreal shownLevel() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    // It has faded out.
    void left();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    BeautifyPreset m_preset;
    DSMotion *m_shown;
    bool m_leaving = false;
};
