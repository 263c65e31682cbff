#pragma once

#include <QWebEnginePage>

// A diagram page that goes nowhere but where it was loaded: links, redirects, frames and
// script navigations are refused.
class MermaidWebPage : public QWebEnginePage
{
    Q_OBJECT
public:
    explicit MermaidWebPage(QObject *parent);

protected:
    bool acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame) override;
};
