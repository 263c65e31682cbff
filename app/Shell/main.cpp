#include "Shell/ApplicationQuit.h"
#include "Core/Concurrency/ProcessStop.h"
#include "Core/Extensions/Logger.h"
#include "Core/Extensions/SystemLogHandler.h"
#include "Core/Extensions/TerminationSignalHandler.h"
#include "Core/Network/QtTranslations.h"
#include "Core/Storage/Backup/InterruptedRestore.h"
#include "Editor/Media/MediaFileGate.h"
#include "Shell/DataRootChoice.h"
#include "DesignSystem/DSAlert.h"
#include "DesignSystem/DSApplicationStyle.h"
#include "DesignSystem/DSKeyboardRules.h"
#include "Diagrams/MermaidDiagrams.h"
#include "Core/Concurrency/QuitDeadline.h"
#include "Window/ComposerWritingAssistant.h"
#include "Voice/MediaFrameworkReadiness.h"
#include "Voice/RecorderHandOff.h"
#include "Window/RecordingControllerSeam.h"
#include "Window/SpeechSynthesizerSeam.h"
#include "Window/SpeechTranscriberSeam.h"
#include "Shell/UpdateReadyFile.h"
#include "Window/WindowScene.h"
#include "Shell/ZaveloApp.h"

#include <QApplication>
#include <memory>
#include <unistd.h>

namespace {
// The alert of a start the data root refuses (another instance holds it or restores a backup
// beside it, its lock file is no file or the disk has no room for one). A UI-test run has
// nobody to answer it: it is shown without waiting, and the process ends all the same.
// SIGTERM closes it like its button.
void alertStartRefused(const QString &title, const QString &message, const DataRootChoice &root,
                       const TerminationSignalHandler &termination)
{
    DSAlert alert(title, message);
    alert.addChoice(QStringLiteral("好"), QMessageBox::AcceptRole);
    if (root.kind == DataRootChoice::Kind::uiFixture) {
        alert.show();
        QApplication::processEvents();
        return;
    }
    if (ApplicationQuit::wasRequested())
        return;
    QObject::connect(&termination, &TerminationSignalHandler::requested, &alert, &QMessageBox::reject);
    alert.exec();
}
} // namespace

int main(int argc, char **argv)
{
    SystemLogHandler::install();
    // Outlives everything below that may wait for a thread when it goes, the application
    // object included.
    QuitDeadline quitDeadline;
    QApplication application(argc, argv);
    // However the loop ends (a quit, the last window closed), every long job is asked to
    // stop before anything is saved or torn down, and from then on the quit is bounded.
    quitDeadline.armWhenStopping(&application);
    QObject::connect(&application, &QCoreApplication::aboutToQuit, &application, [] { ProcessStop::shared().request(); });
    // Plain Qt widgets in the design's colours, and labels that never read outside text as HTML.
    DSApplicationStyle::install();
    // Return presses the focused button; the focus shows after keyboard navigation; a popup
    // closes when its window moves or changes size, rather than stay behind.
    DSKeyboardRules::install(application);
    // Qt's own texts (network failures among them) in the application's language.
    QtTranslations::install();
    ZaveloApp::describeApplication();
    // Matches the installed desktop entry, so the desktop groups the window under it.
    QGuiApplication::setDesktopFileName(QStringLiteral("com.corvane.Zavelo"));
    // SIGTERM starts the quit's bound as it arrives, even while the main thread is held in a
    // call that never comes back to the event loop, which then asks for the quit.
    const TerminationSignalHandler termination([&quitDeadline] { quitDeadline.arm(); });
    QObject::connect(&termination, &TerminationSignalHandler::requested, &application, &ApplicationQuit::request);

    const DataRootChoice root = DataRootChoice::fromProcess();
    std::unique_ptr<ZaveloApp> zavelo;
    try {
        zavelo = std::make_unique<ZaveloApp>(root.paths(), root.isTestRoot());
    } catch (const DataRootLock::Held &held) {
        qCInfo(Logger::app).noquote() << held.message();
        alertStartRefused(held.message(), QStringLiteral("这个数据文件夹已由另一个 Zavelo 打开，请切换到那个窗口。"), root,
                          termination);
        return 0;
    } catch (const InterruptedRestore::Running &running) {
        qCInfo(Logger::app).noquote() << running.message();
        alertStartRefused(QStringLiteral("Zavelo 正在恢复备份"), running.message(), root, termination);
        return 0;
    } catch (const DataRootLock::Refused &refused) {
        qCCritical(Logger::app).noquote() << refused.message();
        alertStartRefused(QStringLiteral("Zavelo 无法启动"), refused.message(), root, termination);
        return 1;
    } catch (const ZaveloError &error) {
        qCCritical(Logger::app).noquote() << error.message();
        return 1;
    }
    qCInfo(Logger::app).noquote() << QStringLiteral("Zavelo 已启动：%1")
                                         .arg(Logger::privateValue(zavelo->paths().rootPath()));
    // Pictures and recordings of the root are read through its gate by every view.
    MediaFileGate::setSharedRoot(zavelo->paths().rootPath());
    SpeechSynthesizerSeam::install();
    MermaidDiagrams::install();
    SpeechTranscriberSeam::install(*zavelo);
    RecordingControllerSeam::install([] { return SpeechTranscriberSeam::makeTranscriber(); });
    ComposerWritingAssistant::install();
    // The window hands the start-up jobs to the application object once its content shows.
    auto scene = std::make_unique<WindowScene>(*zavelo);
    scene->show();
    // Ready for the first recording before it is asked for, off the main thread.
    MediaFrameworkReadiness::begin();
    UpdateReadyFile::announce();
    // A SIGTERM handled while the window was being built has already asked to quit.
    const int status = ApplicationQuit::wasRequested() ? 0 : QApplication::exec();
    // Only the exit follows: freeing a hundred thousand memos would delay it by seconds.
    zavelo->leaveDataToProcessExit();
    // The window goes first: a recording its composer or an editor held is stopped into its
    // file once that teardown is over, never inside it.
    scene.reset();
    RecorderHandOff::shared().finishAll();
    // Everything is saved once the application object is gone. Qt Multimedia's teardown at
    // the exit would wait for its start, which may still run seconds on a worker (a new
    // home's first start scans every GStreamer plugin): then nothing is left to do but leave.
    zavelo.reset();
    qCInfo(Logger::app).noquote() << QStringLiteral("Zavelo 已退出");
    if (MediaFrameworkReadiness::isUnderWay())
        ::_exit(status);
    return status;
}
