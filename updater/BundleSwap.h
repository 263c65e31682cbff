#pragma once

#include "updater/UpdateManifest.h"

#include <QString>
#include <functional>

// Exchanges the installed application folder for a verified one without ever losing the
// old one: a checked copy is made beside it first, then the old folder moves into the
// backup folder ".Zavelo-update-backups.noindex" beside it and the copy takes its place.
namespace UpdateInstaller {

using MoveItem = std::function<void(const QString &from, const QString &to)>;
using ValidateApp = std::function<void(const QString &bundlePath, const UpdateManifest &manifest)>;

inline const QString backupFolderName = QStringLiteral(".Zavelo-update-backups.noindex");

// Moves without replacing anything at `to`. Throws FileError.
void moveItem(const QString &from, const QString &to);

// A new "<UUID>.failed" (or ".backup") path in the backup folder beside `target`, creating
// the folder; creates nothing at the path. Anything but a real folder at the backup
// folder's name (a link to one included) throws Failure "更新备份目录无效，已停止安装".
QString recoveryPath(const QString &target, bool failed);

// One swap; returns where the previous folder now lies. Throws Failure or FileError.
QString replace(const QString &newApp, const QString &target, const UpdateManifest &manifest,
                const MoveItem &move, const ValidateApp &validateApp);

// Copies a folder of files and folders, keeping executable bits. Throws FileError.
void copyTree(const QString &from, const QString &to);

} // namespace UpdateInstaller
