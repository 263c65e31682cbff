#pragma once

#include <QUrl>

// Opens a link clicked in a rendered body. A body may come from an import or a bot, so
// only web and mail links are handed to the desktop; file:, script and other schemes do
// nothing.
namespace MarkdownLinkOpener {

bool isOpenable(const QUrl &url);

// Whether the link was handed to the desktop.
bool open(const QString &link);

} // namespace MarkdownLinkOpener
