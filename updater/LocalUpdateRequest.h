#pragma once

#include "updater/UpdateManifest.h"

#include <QString>
#include <optional>

// One install request: the application files it in a folder of its own under the update
// folder ("requests/<UUID>/install.zaveloupdate"); the installer reads it from there.
struct LocalUpdateRequest {
    QString targetPath;
    qint32 parentPID = 0;
    qint64 currentBuild = 0;
    UpdateManifest manifest;
    std::optional<QString> uiFixture;

    static inline const QString fileName = QStringLiteral("install.zaveloupdate");

    // Files the request in a new folder under `updatesDir` and returns the request file's
    // path. Throws FileError.
    static QString write(const LocalUpdateRequest &request, const QString &updatesDir);
    // Place check, decoding and content check. Throws UpdateInstaller::Failure
    // ("更新请求位置无效" / "更新请求的应用或版本无效"), FileError or DecodingError.
    static LocalUpdateRequest read(const QString &requestPath);
    // The update folder of a request: its path less the file name, the UUID folder and
    // "requests". Checks nothing.
    static QString updatesDirectory(const QString &requestPath);
    // Whether the request lies where write() puts requests, reached through no link.
    static bool isInPlace(const QString &requestPath);
    // The folder holding the request, where its status and cancel marker live.
    static QString folderOf(const QString &requestPath);

    QByteArray encode() const;
    // Throws DecodingError.
    static LocalUpdateRequest decode(const QByteArray &json);
};
