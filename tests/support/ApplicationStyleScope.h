#pragma once

#include "DesignSystem/DSApplicationStyle.h"

#include <QApplication>
#include <QPalette>
#include <QStyle>
#include <QStyleFactory>
#include <QToolTip>

// The application's own style and palette while it lives, installed as the application
// does; the style and palette from before come back when it ends. For suites that link the
// design system.
class ApplicationStyleScope {
public:
    ApplicationStyleScope()
        : m_styleName(QApplication::style()->name()), m_palette(QApplication::palette()),
          m_toolTipPalette(QToolTip::palette())
    {
        DSApplicationStyle::install();
    }
    ~ApplicationStyleScope()
    {
        QApplication::setStyle(QStyleFactory::create(m_styleName));
        QApplication::setPalette(m_palette);
        QToolTip::setPalette(m_toolTipPalette);
    }
    ApplicationStyleScope(const ApplicationStyleScope &) = delete;
    ApplicationStyleScope &operator=(const ApplicationStyleScope &) = delete;

private:
    QString m_styleName;
    QPalette m_palette;
    QPalette m_toolTipPalette;
};
