// zavelo-package: makes a local update package for developers.
//
//   zavelo-package --from <installed Zavelo.app> --version 4.3.1 --build 57 --key private.pem
//                  [--notes text] [--updates <data root>/.updates] [--bundle <sealed Zavelo.app>]
//                  [--program <file>] [--helper <file>]
//
// Copies the installed folder (from `cmake --install <build> --prefix <folder>`), sets its
// version and build, seals it with the private key and, with --updates, zips it there as
// "Zavelo.app.zip" with its "update.json". --bundle keeps the sealed folder at that path.
#include "Core/Extensions/ZaveloError.h"
#include "updater/UpdateFileReader.h"
#include "updater/UpdatePackager.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QTextStream>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    QTextStream errors(stderr);
    const QStringList arguments = QCoreApplication::arguments().mid(1);
    QMap<QString, QString> values;
    for (qsizetype i = 0; i + 1 < arguments.size(); i += 2)
        values.insert(arguments.at(i), arguments.at(i + 1));
    if (arguments.size() % 2 != 0 || !values.contains(QStringLiteral("--from")) || !values.contains(QStringLiteral("--version"))
        || !values.contains(QStringLiteral("--build")) || !values.contains(QStringLiteral("--key"))
        || (!values.contains(QStringLiteral("--updates")) && !values.contains(QStringLiteral("--bundle")))) {
        errors << "usage: zavelo-package --from <Zavelo.app> --version <v> --build <n> --key <private.pem>"
                  " [--notes <text>] [--updates <folder>] [--bundle <path>] [--program <file>] [--helper <file>]\n";
        return 2;
    }
    try {
        UpdatePackager::Options options;
        options.installedFolder = values.value(QStringLiteral("--from"));
        options.version = values.value(QStringLiteral("--version"));
        bool numeric = false;
        options.build = values.value(QStringLiteral("--build")).toLongLong(&numeric);
        if (!numeric || options.build < 1)
            throw ZaveloError(QStringLiteral("--build must be a number of at least 1"));
        options.privateKeyPem = UpdateFileReader::read(values.value(QStringLiteral("--key")), 64 * 1024);
        options.notes = values.value(QStringLiteral("--notes"));
        if (values.contains(QStringLiteral("--program")))
            options.program = values.value(QStringLiteral("--program"));
        if (values.contains(QStringLiteral("--helper")))
            options.helper = values.value(QStringLiteral("--helper"));
        QTemporaryDir work;
        const QString bundle = values.contains(QStringLiteral("--bundle")) ? values.value(QStringLiteral("--bundle"))
                                                                            : work.filePath(QStringLiteral("Zavelo.app"));
        UpdatePackager::stage(options, bundle);
        if (values.contains(QStringLiteral("--updates")))
            UpdatePackager::publish(bundle, options, values.value(QStringLiteral("--updates")));
    } catch (const std::exception &error) {
        errors << "zavelo-package: " << QString::fromUtf8(error.what()) << "\n";
        return 1;
    }
    return 0;
}
