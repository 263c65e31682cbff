#include "Core/LinkDataDetector.h"

#include "Core/PatternKit.h"

namespace {

// Characters a URL may hold after its host (RFC 3986, ASCII only).
const QString asciiUrlCharacters = QStringLiteral("[A-Za-z0-9\\-._~:/?#\\[\\]@!$&'()*+,;=%]");
// After a scheme or "www." a link may also hold letters, marks and digits of any script
// (an IDN host, a Chinese path or query), but never blanks, symbols or full-width punctuation.
const QString urlCharacters = QStringLiteral("[A-Za-z0-9\\-._~:/?#\\[\\]@!$&'()*+,;=%\\p{L}\\p{M}\\p{N}]");
const QString asciiLabel = QStringLiteral("[A-Za-z0-9](?:[A-Za-z0-9\\-]*[A-Za-z0-9])?");
const QString label = QStringLiteral("[\\p{L}\\p{N}](?:[\\p{L}\\p{M}\\p{N}\\-]*[\\p{L}\\p{M}\\p{N}])?");
// Top-level domains that make a bare "name.tld" a link. Ones that read as common file
// extensions (.md, .py, .sh, .app, .cc, .so, ...) are left out so file names stay text.
const QString bareTopLevelDomains = QStringLiteral(
    "com|net|org|edu|gov|mil|int|info|biz|io|ai|dev|co|me|tv|xyz|top|site|online|tech|"
    "cn|hk|tw|mo|jp|kr|sg|uk|us|ca|au|nz|de|fr|nl|ch|se|eu|ru|in");

// Named groups tell which kind matched. Alternatives are tried in order at each position,
// so an e-mail address is taken whole before its domain could read as a bare domain.
QString detectorPattern()
{
    const QString notAfterWord = QStringLiteral("(?<![A-Za-z0-9\\-_.@/%+])");
    const QString asciiDomainEnd = QStringLiteral("(?![A-Za-z0-9\\-]|\\.[A-Za-z0-9])");
    const QString domainEnd = QStringLiteral("(?![\\p{L}\\p{M}\\p{N}\\-]|\\.[\\p{L}\\p{N}])");
    const auto tail = [](const QString &characters) {
        return QStringLiteral("(?::[0-9]{1,5})?(?:[/?#]") + characters + QStringLiteral("*)?");
    };
    return QStringLiteral("(?i)")
        + QStringLiteral("(?<email>") + notAfterWord + QStringLiteral("[A-Za-z0-9._%+\\-]+@") + asciiLabel
        + QStringLiteral("(?:\\.") + asciiLabel + QStringLiteral(")*\\.[A-Za-z]{2,63}") + asciiDomainEnd + QStringLiteral(")")
        + QStringLiteral("|(?<scheme>(?<![A-Za-z0-9+.\\-])[A-Za-z][A-Za-z0-9+.\\-]*://") + urlCharacters + QStringLiteral("+)")
        + QStringLiteral("|(?<www>") + notAfterWord + QStringLiteral("www\\.") + label + QStringLiteral("(?:\\.") + label
        + QStringLiteral(")+") + domainEnd + tail(urlCharacters) + QStringLiteral(")")
        + QStringLiteral("|(?<bare>") + notAfterWord + QStringLiteral("(?:") + asciiLabel + QStringLiteral("\\.)+(?:")
        + bareTopLevelDomains + QStringLiteral(")") + asciiDomainEnd + tail(asciiUrlCharacters) + QStringLiteral(")");
}

bool isTrailingPunctuation(QChar c)
{
    return QStringView(u".,:;!?'\"*").contains(c);
}

// The candidate without trailing punctuation and without closing brackets that have no
// opening partner inside it.
qsizetype trimmedLength(QStringView candidate)
{
    qsizetype length = candidate.size();
    while (length > 0) {
        const QChar last = candidate.at(length - 1);
        if (isTrailingPunctuation(last)) {
            --length;
            continue;
        }
        const QChar opening = last == u')' ? u'(' : last == u']' ? u'[' : QChar();
        if (!opening.isNull()) {
            const QStringView kept = candidate.left(length);
            if (kept.count(last) > kept.count(opening)) {
                --length;
                continue;
            }
        }
        break;
    }
    return length;
}

} // namespace

const LinkDataDetector *LinkDataDetector::shared()
{
    static const LinkDataDetector *detector = []() -> const LinkDataDetector * {
        auto pattern = PatternKit::compile(detectorPattern());
        return pattern ? new LinkDataDetector(std::move(*pattern)) : nullptr;
    }();
    return detector;
}

LinkDataDetector::LinkDataDetector(QRegularExpression pattern)
    : m_pattern(std::move(pattern))
{
}

QList<LinkDataDetector::Match> LinkDataDetector::matches(const QString &text) const
{
    QList<Match> result;
    auto iterator = m_pattern.globalMatch(text);
    while (iterator.hasNext()) {
        const QRegularExpressionMatch match = iterator.next();
        const qsizetype location = match.capturedStart();
        const qsizetype length = trimmedLength(QStringView(text).mid(location, match.capturedLength()));
        const QString typed = text.mid(location, length);
        QUrl url;
        if (match.capturedStart(QStringLiteral("email")) >= 0)
            url = QUrl(QStringLiteral("mailto:") + typed, QUrl::StrictMode);
        else if (match.capturedStart(QStringLiteral("scheme")) >= 0)
            url = QUrl(typed, QUrl::TolerantMode);
        else
            url = QUrl(QStringLiteral("http://") + typed, QUrl::TolerantMode);
        // A scheme with nothing after "://" but punctuation, or text QUrl cannot read, is no link.
        if (!url.isValid() || (url.scheme() != QLatin1String("mailto") && url.host().isEmpty()))
            continue;
        result.append({url, location, length});
    }
    return result;
}
