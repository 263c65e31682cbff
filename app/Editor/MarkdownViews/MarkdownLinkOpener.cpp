/*
 * Checks a link's scheme and its target before passing it to the desktop.
 */
#include "Editor/MarkdownViews/MarkdownLinkOpener.h"

#include <QDesktopServices>

namespace MarkdownLinkOpener {

bool isOpenable(const QUrl &url)
{
    if (!url.isValid())
        return false;
    const QString scheme = url.scheme().toLower();
    // A mail address sits in the URL's path, not its host, so a bare "mailto:" is refused here.
    if (scheme == QLatin1String("mailto"))
        return !url.path().isEmpty();
    return (scheme == QLatin1String("http") || scheme == QLatin1String("https")) && !url.host().isEmpty();
}

bool open(const QString &link)
{
    const QUrl url(link.trimmed());
    if (!isOpenable(url))
        return false;
    return QDesktopServices::openUrl(url);
}

} // namespace MarkdownLinkOpener
