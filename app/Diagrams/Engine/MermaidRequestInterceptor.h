#pragma once

#include <QWebEngineUrlRequestInterceptor>

// Diagram pages may read only their own bundled files and inline data: anything else (a
// remote image in a label, a script a diagram smuggles in) is blocked before it leaves.
class MermaidRequestInterceptor : public QWebEngineUrlRequestInterceptor
{
    Q_OBJECT
public:
    using QWebEngineUrlRequestInterceptor::QWebEngineUrlRequestInterceptor;
    static bool isAllowed(const QUrl &url);
    void interceptRequest(QWebEngineUrlRequestInfo &info) override;
};
