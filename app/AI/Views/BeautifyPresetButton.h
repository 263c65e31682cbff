#pragma once

#include "AI/Views/BeautifyPreset.h"

#include <QAbstractButton>

// One row of the rewrite chat's preset list: "N." in the accent colour and the title on a
// rounded field; the whole row is pressable.
class BeautifyPresetButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit BeautifyPresetButton(const BeautifyPreset &preset, QWidget *parent = nullptr);

    const BeautifyPreset &preset() const { return m_preset; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    BeautifyPreset m_preset;
};
