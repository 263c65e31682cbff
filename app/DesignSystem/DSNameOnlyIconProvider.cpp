#include "DesignSystem/DSNameOnlyIconProvider.h"

#include <QFileInfo>
#include <QIcon>
#include <QString>

QIcon DSNameOnlyIconProvider::icon(const QFileInfo &info) const
{
    // The platform's icon for a file is not asked for: a desktop's theme may read the file too.
    if (info.isRoot())
        return icon(Drive);
    if (info.isDir())
        return icon(Folder);
    const QMimeType kind = kindByName(info);
    return QIcon::fromTheme(kind.iconName(), QIcon::fromTheme(kind.genericIconName(), icon(File)));
}

QString DSNameOnlyIconProvider::type(const QFileInfo &info) const
{
    // Only a regular file's kind is looked up; Qt names the rest from what the listing knows.
    if (!info.isFile())
        return QFileIconProvider::type(info);
    const QMimeType kind = kindByName(info);
    return kind.comment().isEmpty() ? kind.name() : kind.comment();
}

QMimeType DSNameOnlyIconProvider::kindByName(const QFileInfo &info) const
{
    // The name alone, not the path: no stat, no open.
    return m_kinds.mimeTypeForFile(info.fileName(), QMimeDatabase::MatchExtension);
}
