/*
 * Starts the program: log handler, Qt application and its names first, then the data root and the
 * application object over it, and last the window and the event loop, whose status becomes the
 * exit code.
 */
#include "Core/Extensions/Logger.h"
#include "Core/Extensions/SystemLogHandler.h"
#include "Core/Extensions/UserDefaults.h"
#include "DataRootChoice.h"
#include "TerminationSignalHandler.h"
#include "Window/WindowScene.h"
#include "ZaveloApp.h"

#include <QApplication>
#include <memory>

int main(int argc, char **argv)
{
    SystemLogHandler::install();
    QApplication application(argc, argv);
    QApplication::setOrganizationName(UserDefaults::organization);
    QApplication::setApplicationName(UserDefaults::application);
    const TerminationSignalHandler termination;

    const DataRootChoice root = DataRootChoice::fromProcess();
    // Declared before the scene and so destroyed after it: the scene's destructor still calls into
    // this object.
    std::unique_ptr<ZaveloApp> zavelo;
    try {
        zavelo = std::make_unique<ZaveloApp>(root.paths(), root.isTestRoot());
    } catch (const ZaveloError &error) {
        qCCritical(Logger::app).noquote() << error.message();
        return 1;
    }
    qCInfo(Logger::app).noquote() << QStringLiteral("Zavelo 已启动：%1")
                                         .arg(Logger::privateValue(zavelo->paths().rootPath()));
    // The window hands the start-up jobs to the application object once its content shows.
    WindowScene scene(*zavelo);
    // Can return with the window still hidden; the event loop below then shows it once its buffer
    // is prepared.
    scene.show();
    const int status = QApplication::exec();
    qCInfo(Logger::app).noquote() << QStringLiteral("Zavelo 已退出");
    return status;
}
