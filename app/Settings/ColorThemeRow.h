#pragma once

#include "DesignSystem/DSTheme.h"

#include <QAbstractButton>

// One selectable colour theme of the appearance tab: four samples of the row's own theme,
// its name and line, and the mark. The selection fill, mark and sample outline follow the
// theme in force.
class ColorThemeRow : public QAbstractButton {
    Q_OBJECT
public:
    explicit ColorThemeRow(DS::Theme theme, QWidget *parent = nullptr);

    DS::Theme theme() const { return m_theme; }
    bool isSelected() const { return m_selected; }
    void setSelected(bool selected);
    // The four sample colours, from the row's own palette.
    QList<QColor> swatchColors() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    DS::Theme m_theme;
    bool m_selected = false;
};
