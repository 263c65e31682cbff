#include "Core/MemoTextUtilities.h"

#include "Core/Extensions/TextKit.h"
#include "Core/PatternKit.h"

#include <QByteArray>
#include <QStringView>
#include <algorithm>
#include <QStringDecoder>

namespace MemoTextUtilities {
namespace {

const QLatin1String currentOpening("<!-- original-base64:");
const QLatin1String olderOpening("<!-- original:");

// The first capture of group 1, or nothing when the pattern does not compile, does not
// match or the group took no part.
std::optional<QString> firstCapture(const QString &pattern, const QString &text)
{
    const auto expression = PatternKit::compile(pattern);
    if (!expression)
        return std::nullopt;
    const QRegularExpressionMatch match = expression->match(text);
    if (!match.hasMatch() || match.capturedStart(1) < 0)
        return std::nullopt;
    return match.captured(1);
}

// Strict Base64: alphabet only, padded to whole groups of four.
std::optional<QByteArray> decodeBase64(const QString &payload)
{
    if (payload.size() % 4 != 0)
        return std::nullopt;
    // "=" only as one or two trailing pad characters.
    const qsizetype firstPad = payload.indexOf(u'=');
    const qsizetype padding = firstPad < 0 ? 0 : payload.size() - firstPad;
    if (padding > 2 || payload.count(u'=') != padding)
        return std::nullopt;
    const auto result = QByteArray::fromBase64Encoding(payload.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (result.decodingStatus != QByteArray::Base64DecodingStatus::Ok)
        return std::nullopt;
    return result.decoded;
}

// Where the kept comment that ends `text` (trailing white space aside) begins, with the
// line feeds and the "---" line before it; nothing when the text does not end with one.
// The comment runs from the last opener to the closing "-->", so an opener the writer
// typed earlier in the body, closed or not, never takes the text after it along.
std::optional<qsizetype> trailingCommentStart(const QString &text)
{
    qsizetype end = text.size();
    while (end > 0 && TextKit::isWhitespaceOrNewline(text.at(end - 1).unicode()))
        --end;
    const QLatin1String closing("-->");
    const QStringView beforeEnd = QStringView(text).left(end);
    if (!beforeEnd.endsWith(closing))
        return std::nullopt;
    const qsizetype closingStart = end - closing.size();
    const QStringView beforeClosing = beforeEnd.left(closingStart);
    const qsizetype current = beforeClosing.lastIndexOf(currentOpening);
    const qsizetype older = beforeClosing.lastIndexOf(olderOpening);
    qsizetype start = std::max(current, older);
    if (start < 0)
        return std::nullopt;
    // The shortest content: a "-->" inside means the comment closed before the end.
    const qsizetype contentStart = start + (start == current ? currentOpening.size() : olderOpening.size());
    if (beforeClosing.mid(contentStart).contains(closing))
        return std::nullopt;
    const QLatin1String rule("---\n");
    if (QStringView(text).left(start).endsWith(rule))
        start -= rule.size();
    while (start > 0 && text.at(start - 1) == QLatin1Char('\n'))
        --start;
    return start;
}

std::optional<QString> decodeUtf8(const QByteArray &bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

} // namespace

QString appendOriginal(const QString &original, const QString &text)
{
    return text + QLatin1String("\n\n---\n") + currentOpening
        + QString::fromLatin1(original.toUtf8().toBase64()) + QLatin1String(" -->");
}

std::optional<QString> extractOriginal(const QString &body)
{
    if (const auto payload = firstCapture(QStringLiteral("<!-- original-base64:([A-Za-z0-9+/=]+) -->"), body)) {
        if (const auto bytes = decodeBase64(*payload)) {
            if (auto text = decodeUtf8(*bytes))
                return text;
        }
    }
    if (auto text = firstCapture(QStringLiteral("(?:---\\n)?<!-- original:\\n([\\s\\S]*?)\\n-->"), body))
        return text;
    return firstCapture(QStringLiteral("<!-- original:((?:(?!-->).)+) -->"), body);
}

std::optional<QString> trailingOriginal(const QString &body)
{
    std::optional<qsizetype> blockStart;
    QString rest = body;
    while (const auto start = trailingCommentStart(rest)) {
        blockStart = *start;
        rest.truncate(*start);
    }
    if (!blockStart)
        return std::nullopt;
    return extractOriginal(body.mid(*blockStart));
}

bool hasOriginalComment(const QString &body)
{
    return body.contains(currentOpening) || body.contains(olderOpening);
}

QString stripOriginalComment(const QString &body)
{
    QString stripped = body;
    while (const auto start = trailingCommentStart(stripped))
        stripped.truncate(*start);
    return TextKit::trimWhitespaceAndNewlines(stripped);
}

} // namespace MemoTextUtilities
