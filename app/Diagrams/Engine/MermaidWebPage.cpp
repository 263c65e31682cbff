#include "Diagrams/Engine/MermaidWebPage.h"

#include "Diagrams/Engine/MermaidWebProfile.h"

#include <QColor>

MermaidWebPage::MermaidWebPage(QObject *parent)
    : QWebEnginePage(MermaidWebProfile::shared(), parent)
{
    setBackgroundColor(Qt::transparent);
}

bool MermaidWebPage::acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame)
{
    // load() and setHtml() arrive as typed navigations of the main frame; nothing else is ours.
    return isMainFrame && type == NavigationTypeTyped
        && (url.scheme() == QLatin1String("qrc") || url.scheme() == QLatin1String("data")
            || url.isLocalFile());
}
