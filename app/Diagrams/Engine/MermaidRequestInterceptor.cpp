#include "Diagrams/Engine/MermaidRequestInterceptor.h"

#include "Diagrams/Engine/MermaidPages.h"

#include <QDir>

bool MermaidRequestInterceptor::isAllowed(const QUrl &url)
{
    const QString scheme = url.scheme();
    if (scheme == QLatin1String("qrc") || scheme == QLatin1String("data"))
        return true;
    // Pages from a folder on disk (tests take pages away this way) may read only that folder.
    const QString root = MermaidPages::resourceRoot();
    return url.isLocalFile() && !root.startsWith(QLatin1String(":/"))
        && QDir::cleanPath(url.toLocalFile()).startsWith(QDir::cleanPath(root) + QLatin1Char('/'));
}

void MermaidRequestInterceptor::interceptRequest(QWebEngineUrlRequestInfo &info)
{
    if (!isAllowed(info.requestUrl()))
        info.block(true);
}
