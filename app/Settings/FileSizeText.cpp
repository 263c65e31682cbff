/*
 * Picks the unit by size in steps of 1024, so 1536 bytes reads "1.5 KB".
 */
#include "Settings/FileSizeText.h"

namespace FileSizeText {

QString format(qint64 bytes)
{
    if (bytes <= 1023)
        return QStringLiteral("%1 B").arg(bytes);
    if (bytes < 1048576)
        return QString::asprintf("%.1f KB", double(bytes) / 1024.0);
    return QString::asprintf("%.1f MB", double(bytes) / 1048576.0);
}

} // namespace FileSizeText
