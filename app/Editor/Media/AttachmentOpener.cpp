/*
 * Opens an attachment through the desktop, unless it is recognised as a program, which is shown in
 * its folder instead. open() asks isExecutable() first, then either hands the path to openFile or
 * goes through reveal(), which tries the file manager over D-Bus and falls back to opening the
 * folder. Both reach the desktop through one shared Platform value, which setPlatform() swaps.
 */
#include "Editor/Media/AttachmentOpener.h"

#include "Core/Storage/FileError.h"
#include "Core/Storage/FileKit.h"
#include "Core/Storage/RootFiles.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>

#include <sys/stat.h>

namespace {

AttachmentOpener::Platform &current()
{
    // Built from the Qt calls on first use; returning a reference lets setPlatform() swap the
    // value in place.
    static AttachmentOpener::Platform platform = AttachmentOpener::qtPlatform();
    return platform;
}

bool showItemsOverDBus(const QString &path)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return false;
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    call << QStringList{QUrl::fromLocalFile(path).toString()} << QString();
    // Blocks the caller for at most 3000 ms. An error reply, a timeout included, gives false, and
    // reveal() then opens the folder.
    const QDBusMessage reply = bus.call(call, QDBus::Block, 3000);
    return reply.type() == QDBusMessage::ReplyMessage;
}

} // namespace

AttachmentOpener::Platform AttachmentOpener::qtPlatform()
{
    Platform platform;
    platform.openFile = [](const QString &path) { return QDesktopServices::openUrl(QUrl::fromLocalFile(path)); };
    platform.showInFileManager = showItemsOverDBus;
    platform.openFolder = [](const QString &folder) { return QDesktopServices::openUrl(QUrl::fromLocalFile(folder)); };
    return platform;
}

AttachmentOpener::Platform AttachmentOpener::setPlatform(Platform platform)
{
    return std::exchange(current(), std::move(platform));
}

bool AttachmentOpener::isExecutable(const QString &path)
{
    // Decided from the last suffix alone, before the file is touched: "Tool.AppImage" gives
    // "appimage" and returns true even when the file cannot be read.
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("desktop") || suffix == QLatin1String("appimage"))
        return true;
    QByteArray head;
    try {
        // A regular file only, opened without waiting: this runs on the main thread, and a
        // pipe would block it.
        const UniqueFd file = RootFiles::openRegularFile(path);
        struct stat info {};
        if (::fstat(file.get(), &info) != 0)
            return false;
        // Any execute bit: whoever may run it, it is a program.
        if ((info.st_mode & (S_IXUSR | S_IXGRP | S_IXOTH)) != 0)
            return true;
        // Four bytes hold the whole ELF mark, and "#!" needs the first two. The ELF literal below
        // is split because E is a hex digit and would be read as part of the \x7f escape.
        head = FileKit::readOpenFileLeadingBytes(file.get(), 4, path);
    } catch (const FileError &) {
        return false;
    }
    // AppImages are ELF files too, whatever their name.
    return head.startsWith("\x7f"
                           "ELF")
        || head.startsWith("#!");
}

QString AttachmentOpener::executableNotice(const QString &path)
{
    return QStringLiteral("出于安全考虑，未直接打开可执行文件：") + QFileInfo(path).fileName();
}

std::optional<QString> AttachmentOpener::open(const QString &path, QWidget *)
{
    if (isExecutable(path)) {
        reveal(path);
        return executableNotice(path);
    }
    current().openFile(path);
    return std::nullopt;
}

void AttachmentOpener::reveal(const QString &path)
{
    if (current().showInFileManager(path))
        return;
    current().openFolder(QFileInfo(path).absolutePath());
}
