/*
 * Splits paths as plain text, without touching the file system. The extension functions first
 * reduce the path to its last component, so a dot in a folder name is not mistaken for an
 * extension.
 */
#include "Core/Extensions/PathKit.h"

namespace PathKit {

namespace {
// Index of the dot that starts the extension, or -1.
qsizetype extensionDot(const QString &name)
{
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // A name such as "notes." has no extension either, and an empty name gives -1.
    if (dot <= 0 || dot == name.size() - 1)
        return -1;
    return dot;
}
} // namespace

QString lastPathComponent(const QString &path)
{
    QString trimmedPath = path;
    // Stops at one character so that "/" itself survives; "a/b//" gives "b".
    while (trimmedPath.size() > 1 && trimmedPath.endsWith(QLatin1Char('/')))
        trimmedPath.chop(1);
    const qsizetype slash = trimmedPath.lastIndexOf(QLatin1Char('/'));
    if (slash < 0 || trimmedPath == QLatin1String("/"))
        return trimmedPath;
    return trimmedPath.mid(slash + 1);
}

QString pathExtension(const QString &fileName)
{
    const QString name = lastPathComponent(fileName);
    const qsizetype dot = extensionDot(name);
    return dot < 0 ? QString() : name.mid(dot + 1);
}

QString deletingPathExtension(const QString &fileName)
{
    const QString name = lastPathComponent(fileName);
    const qsizetype dot = extensionDot(name);
    if (dot < 0)
        return fileName;
    // Cuts from the end to keep the folders: in "dir/a.tar.gz" the name has 8 characters with the
    // dot at 5, so 3 go and "dir/a.tar" stays.
    return fileName.left(fileName.size() - (name.size() - dot));
}

} // namespace PathKit
