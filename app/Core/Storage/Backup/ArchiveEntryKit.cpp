/*
 * Checks a name part by part: only a whole part counts, so "a/../b" is unsafe while "a..b/c"
 * passes, and doubled slashes make no part.
 */
#include "Core/Storage/Backup/ArchiveEntryKit.h"

#include <QStringList>

namespace ArchiveEntryKit {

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

} // namespace ArchiveEntryKit
