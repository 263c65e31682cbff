#include "Core/LinkDetector.h"

#include "Core/Extensions/PathKit.h"
#include "Core/LinkDataDetector.h"
#include "Core/LinkResultCache.h"

#include <QSet>
#include <QStringDecoder>

#include <cctype>

namespace LinkDetector {
namespace {

LinkResultCache &cache()
{
    // Never destroyed: background callers may still use it while the process exits.
    static LinkResultCache *shared = new LinkResultCache();
    return *shared;
}

// Percent-escapes decoded as UTF-8; nothing when an escape is malformed or the bytes are
// not UTF-8.
std::optional<QString> percentDecoded(const QString &text)
{
    const QByteArray encoded = text.toUtf8();
    for (qsizetype i = encoded.indexOf('%'); i >= 0; i = encoded.indexOf('%', i + 1)) {
        if (i + 2 >= encoded.size() || !isxdigit(uchar(encoded.at(i + 1))) || !isxdigit(uchar(encoded.at(i + 2))))
            return std::nullopt;
    }
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString decoded = decoder.decode(QByteArray::fromPercentEncoding(encoded));
    if (decoder.hasError())
        return std::nullopt;
    return decoded;
}

QString decodedOrAsIs(const QString &text)
{
    return percentDecoded(text).value_or(text);
}

QList<DetectedLink> computeLinks(const QString &text)
{
    QList<DetectedLink> result;
    const LinkDataDetector *detector = LinkDataDetector::shared();
    if (!detector)
        return result;
    QSet<QString> taken;
    for (const LinkDataDetector::Match &match : detector->matches(text)) {
        const QString scheme = match.url.scheme().toLower();
        if (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
            continue;
        const QString absolute = match.url.toString(QUrl::FullyEncoded);
        if (taken.contains(absolute))
            continue;
        taken.insert(absolute);
        result.append({match.url, title(match.url), text.mid(match.location, match.length), match.location,
                       match.length});
    }
    return result;
}

} // namespace

QList<DetectedLink> links(const QString &text)
{
    if (auto cached = cache().get(text))
        return *cached;
    // Detection runs outside the cache's lock; two callers missing on one text both compute
    // and store equal lists.
    const QList<DetectedLink> found = computeLinks(text);
    cache().set(found, text);
    return found;
}

QString title(const QUrl &url)
{
    const QString component = PathKit::deletingPathExtension(PathKit::lastPathComponent(url.path(QUrl::FullyEncoded)));
    if (!component.isEmpty() && component != QLatin1String("/"))
        return decodedOrAsIs(component);
    // Decoded, an IDN host reads in its own script rather than as "xn--…".
    const QString host = url.host(QUrl::FullyDecoded);
    if (!host.isEmpty())
        return host;
    return url.toString(QUrl::FullyEncoded);
}

} // namespace LinkDetector
