#include "Core/DetectedLink.h"

#include <QHashFunctions>

QString DetectedLink::id() const
{
    return url.toString(QUrl::FullyEncoded);
}

QString DetectedLink::hostText() const
{
    const QString host = url.host(QUrl::FullyDecoded);
    return host.isEmpty() ? id() : host;
}

size_t qHash(const DetectedLink &link, size_t seed)
{
    return qHashMulti(seed, link.url, link.title, link.sourceText, link.rangeLocation, link.rangeLength);
}
