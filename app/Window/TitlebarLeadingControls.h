#pragma once

#include <QWidget>

class DSButton;

// The two buttons at the leading end of the window's title area: show or hide the
// sidebar, open or close the search palette. They act only through notifications
// (toggleSidebar, showSpotlight), which the window handles; the search symbol turns to the
// accent colour while the window announces the palette as open.
class TitlebarLeadingControls : public QWidget {
    Q_OBJECT
public:
    static inline const QString accessoryName = QStringLiteral("zaveloLeadingControls");

    explicit TitlebarLeadingControls(QWidget *parent = nullptr);

    bool isSpotlightVisible() const { return m_spotlightVisible; }
    DSButton *sidebarButton() const { return m_sidebar; }
    DSButton *searchButton() const { return m_search; }

private:
    void setSpotlightVisible(bool visible);

    DSButton *m_sidebar;
    DSButton *m_search;
    bool m_spotlightVisible = false;
};
