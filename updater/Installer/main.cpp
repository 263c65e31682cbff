#include "Core/Extensions/Logger.h"
#include "Core/Extensions/TerminationSignalHandler.h"
#include "Core/Extensions/TimerKit.h"
#include "Core/Extensions/UserDefaults.h"
#include "DesignSystem/DSApplicationStyle.h"
#include "updater/BundleInfo.h"
#include "updater/Installer/InstallSequence.h"
#include "updater/Installer/InstallerArguments.h"
#include "updater/Installer/InstallerWindow.h"
#include "updater/Installer/LinuxInstallerPlatform.h"
#include "updater/Installer/TrustedUpdateKey.h"

#include <QApplication>
#include <QDateTime>

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    // The user's theme lives in the application's user defaults.
    QCoreApplication::setOrganizationName(UserDefaults::organization);
    QCoreApplication::setApplicationName(UserDefaults::application);
    // The application's look, and its message never read as HTML.
    DSApplicationStyle::install();
    // The sequence decides when the program ends; a closed window is no reason.
    QApplication::setQuitOnLastWindowClosed(false);

    QString why;
    const std::optional<QString> request = InstallerArguments::requestPath(QCoreApplication::arguments(), &why);
    if (!request) {
        qCCritical(Logger::app) << "ZaveloUpdater:" << why;
        return 2;
    }

    std::optional<SealKey> trustedKey;
    try {
        if (const std::optional<QByteArray> pem = TrustedUpdateKey::pem())
            trustedKey = SealKey::fromPublicPem(*pem);
    } catch (const std::exception &error) {
        qCCritical(Logger::app) << "ZaveloUpdater: the built-in update key is unusable:" << error.what();
    }
    LinuxInstallerPlatform platform(trustedKey);
    InstallSequence sequence({&platform, [] { return QDateTime::currentDateTimeUtc(); }, TimerKit::mainThreadScheduler()});
    // A logout or shutdown ends the run in order instead of cutting it: no staging folder
    // and no "installing" status are left behind.
    const TerminationSignalHandler termination;
    QObject::connect(&termination, &TerminationSignalHandler::requested, &sequence, &InstallSequence::terminate);
    InstallerWindow window(sequence);
    window.show();
    window.raise();
    window.activateWindow();
    sequence.perform(*request);
    return application.exec();
}
