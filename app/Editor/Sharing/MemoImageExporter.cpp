/*
 * Turns one memo into a PNG file through a chain of callbacks: draw the image, encode it on a
 * worker, ask for a target, write it on a worker, then mark the target as saved. Each step
 * captures by value what the next one needs, so nothing depends on the caller's arguments staying
 * alive. User interface steps are answered on the application object, between the worker steps.
 */
#include "Editor/Sharing/MemoImageExporter.h"

#include "Core/Concurrency/Background.h"
#include "Core/Extensions/ZaveloError.h"
#include "Core/MemoTextUtilities.h"
#include "Core/Models/Memo.h"
#include "Core/Storage/FileKit.h"
#include "Editor/Sharing/ExportProgressToast.h"
#include "Editor/Sharing/MemoImageDrawing.h"
#include "Editor/Sharing/MemoImageNameKit.h"
#include "Editor/Sharing/SaveFileChooser.h"
#include "Editor/Sharing/SaveTarget.h"
#include "Export/ExportFileName.h"

#include <QCoreApplication>
#include <QPointer>

namespace {

void report(const MemoImageExporter::ErrorHandler &onError, const QString &message)
{
    // The handler may be empty, and calling an empty std::function would throw.
    if (onError)
        onError(message);
}

// Offers the PNG in the save panel and writes it where the user chose. The export outlives
// the card it started from (a feed lets cards go while they scroll away): its steps are
// answered on the application, not on the card.
void offer(const QByteArray &png, const MemoImageContent &content, QWidget *window,
           const MemoImageExporter::ErrorHandler &onError)
{
    SaveFileRequest request;
    request.title = QStringLiteral("导出图片");
    request.nameFilter = QStringLiteral("PNG 图片 (*.png)");
    request.proposedName =
        ExportFileName::make(MemoImageNameKit::baseName(content.bodyText, content.date), QStringLiteral("png"));
    request.defaultSuffix = QStringLiteral("png");
    SaveFileChooser::shared().choose(window, request, [png, onError](std::optional<SaveTarget> target) {
        if (!target)
            return;
        Background::runThen(
            QCoreApplication::instance(), [png, path = target->path()] { FileKit::writeAtomically(path, png); },
            [onError, target = *target](QFuture<void> written) {
                try {
                    // Rethrows here what the write threw on the worker, so the catch below can
                    // report it. saved() is therefore skipped when the write failed.
                    written.waitForFinished();
                    target.saved();
                } catch (...) {
                    report(onError, QStringLiteral("导出失败：") + ZaveloError::describe(std::current_exception()));
                }
            });
    });
}

} // namespace

QString MemoImageExporter::exportText(const Memo &memo)
{
    return MemoTextUtilities::stripOriginalComment(memo.body);
}

void MemoImageExporter::exportImage(const Memo &memo, const QDate &date, MemoImageStyle style, const DisplayConfig &,
                                    QWidget *host, const ErrorHandler &onError)
{
    const MemoImageContent content{exportText(memo), date, memo.time, memo.tags, style};
    const QPointer<QWidget> window = host ? host->window() : nullptr;
    // A guarded pointer, because the toast may be destroyed before the export ends. It is then
    // null, and deleting null does nothing, as is the case when there is no host.
    const QPointer<ExportProgressToast> progress = host ? new ExportProgressToast(host) : nullptr;
    const auto done = [progress] { delete progress.data(); };
    // The null owner means the drawing is not dropped when the card goes away. The captured
    // copies, including the guarded window pointer, serve the later steps.
    MemoImageDrawing::draw(content, nullptr, [=](const MemoImageRenderer::Result &drawn) {
        if (drawn.failure != MemoImageRenderer::Failure::none) {
            // Removed before the message, so the toast no longer claims that an export is running.
            done();
            if (drawn.failure == MemoImageRenderer::Failure::tooTall)
                report(onError, QStringLiteral("导出图片失败：内容过长"));
            return;
        }
        Background::runThen(
            QCoreApplication::instance(), [image = drawn.image] { return MemoImageRenderer::pngData(image); },
            [=](const QByteArray &png) {
                // The toast covers drawing and encoding and is gone before the save panel opens.
                // Empty data means there is nothing to write, so no panel is offered.
                done();
                if (!png.isEmpty())
                    offer(png, content, window, onError);
            });
    });
}
