#pragma once

#include "Core/DetectedLink.h"

#include <QList>
#include <QString>

// The web links (http and https) of a memo body, each once, with a short title. Results
// of the 200 most recently used bodies are kept, because cards re-render often and their
// bodies rarely change. Safe to call from any thread.
namespace LinkDetector {

// In order of position; a link that appears twice is reported at its first occurrence.
QList<DetectedLink> links(const QString &text);

// The link's last path component without its extension, percent-escapes decoded; the
// host for a site's root; the absolute text when there is no host either.
QString title(const QUrl &url);

} // namespace LinkDetector
