#include "Core/Storage/Backup/ArchiveEntryKit.h"

#include <QRegularExpression>

namespace ArchiveEntryKit {

QStringList lines(const QString &output)
{
    return output.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

bool isUnsafeEntryName(const QString &name)
{
    if (name.startsWith(QLatin1Char('/')) || name.contains(QLatin1Char('\\')))
        return true;
    const QStringList parts = name.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (const QString &part : parts) {
        if (part == QLatin1String("..") || part == QLatin1String(".backups")
            || part == QLatin1String(".updates"))
            return true;
    }
    return false;
}

bool isSymbolicLinkLine(const QString &line)
{
    return line.startsWith(QLatin1Char('l'));
}

std::optional<qint64> uncompressedTotal(const QStringList &longListingLines)
{
    static const QRegularExpression summary(
        QStringLiteral("^\\d+ files?, (\\d+) bytes? uncompressed"),
        QRegularExpression::UseUnicodePropertiesOption);
    for (auto it = longListingLines.crbegin(); it != longListingLines.crend(); ++it) {
        const QRegularExpressionMatch match = summary.match(*it);
        if (!match.hasMatch())
            continue;
        bool ok = false;
        const qint64 total = match.captured(1).toLongLong(&ok);
        if (ok)
            return total;
        return std::nullopt;
    }
    return std::nullopt;
}

} // namespace ArchiveEntryKit
