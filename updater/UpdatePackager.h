#pragma once

#include "updater/UpdateManifest.h"

#include <QByteArray>
#include <QString>
#include <optional>

// The packaging step of the local update channel, for developers and tests: an installed
// application folder becomes a sealed "Zavelo.app" of a given version and build, and,
// when an update folder is named, "Zavelo.app.zip" with its "update.json" there.
class UpdatePackager {
public:
    struct Options {
        QString installedFolder;
        QString version;
        qint64 build = 0;
        QByteArray privateKeyPem;
        QString notes;
        // Files put in place of the folder's own before sealing (test programs).
        std::optional<QString> program;
        std::optional<QString> helper;
    };

    // Writes the sealed folder at `bundlePath` (which must not exist). Throws ZaveloError.
    static void stage(const Options &options, const QString &bundlePath);
    // Zips the sealed folder into `updatesDir` and writes "update.json"; returns the
    // manifest. Throws ZaveloError.
    static UpdateManifest publish(const QString &bundlePath, const Options &options, const QString &updatesDir);
};
