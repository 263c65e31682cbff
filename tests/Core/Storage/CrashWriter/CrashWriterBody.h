#pragma once

#include <QRegularExpression>
#include <QString>
#include <optional>

// The bodies the crash writer gives its memos: self-describing, so that a reader can
// tell a whole body from a torn one. "rev N len L" on the first line, then L letters.
namespace CrashWriterBody {

inline QString make(int revision, int length)
{
    return QStringLiteral("rev %1 len %2\n").arg(revision).arg(length)
        + QString(length, QChar(u'a' + revision % 26));
}

// The revision of a whole body, or nothing for anything else.
inline std::optional<int> revision(const QString &body)
{
    static const QRegularExpression header(QStringLiteral("^rev (\\d+) len (\\d+)\n"),
                                           QRegularExpression::UseUnicodePropertiesOption);
    const QRegularExpressionMatch match = header.match(body);
    if (!match.hasMatch())
        return std::nullopt;
    const int revision = match.captured(1).toInt();
    const int length = match.captured(2).toInt();
    if (body != make(revision, length))
        return std::nullopt;
    return revision;
}

} // namespace CrashWriterBody
