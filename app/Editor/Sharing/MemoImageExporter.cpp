#include "Editor/Sharing/MemoImageExporter.h"

#include "Core/Extensions/ZaveloError.h"
#include "Core/MemoTextUtilities.h"
#include "Core/Models/Memo.h"
#include "Core/Storage/FileKit.h"
#include "Editor/Markdown/MarkdownBlockParser.h"
#include "Editor/MarkdownViews/MarkdownDiagramSeams.h"
#include "Editor/Sharing/ExportView.h"
#include "Editor/Sharing/MemoImageNameKit.h"
#include "Editor/Sharing/MemoImageRenderer.h"
#include "Editor/Sharing/SaveFileChooser.h"
#include "Export/ExportFileName.h"

#include <QPointer>

namespace {

void report(const MemoImageExporter::ErrorHandler &onError, const QString &message)
{
    if (onError)
        onError(message);
}

void memoImageExporterSave(const MemoImageContent &content, QWidget *window,
                  const MemoImageExporter::ErrorHandler &onError)
{
    const MemoImageRenderer::Result rendered = MemoImageRenderer::render(content, ExportView::layoutWidth);
    if (rendered.failure == MemoImageRenderer::Failure::tooTall) {
        report(onError, QStringLiteral("导出图片失败：内容过长"));
        return;
    }
    if (rendered.failure != MemoImageRenderer::Failure::none)
        return;
    const QByteArray png = MemoImageRenderer::pngData(rendered.image);
    if (png.isEmpty())
        return;

    SaveFileRequest request;
    request.title = QStringLiteral("导出图片");
    request.nameFilter = QStringLiteral("PNG 图片 (*.png)");
    request.proposedName = ExportFileName::make(MemoImageNameKit::baseName(content.bodyText, content.date), QStringLiteral("png"));
    request.defaultSuffix = QStringLiteral("png");
    SaveFileChooser::shared().choose(window, request, [png, onError](std::optional<QString> path) {
        if (!path)
            return;
        try {
            FileKit::writeAtomically(*path, png);
        } catch (const ZaveloError &error) {
            report(onError, QStringLiteral("导出失败：") + error.message());
        }
    });
}

} // namespace

QString MemoImageExporter::exportText(const Memo &memo)
{
    return MemoTextUtilities::stripOriginalComment(memo.body);
}

void MemoImageExporter::exportImage(const Memo &memo, const QDate &date, MemoImageStyle style, const DisplayConfig &,
                                    QWidget *window, const ErrorHandler &onError)
{
    const QString text = exportText(memo);
    const MemoImageContent content{text, date, memo.time, memo.tags, style};
    // Diagrams are drawn from snapshots rendered beforehand; the picture waits for them.
    MarkdownDiagramSeams::prepareSnapshots(MarkdownBlockParser::mermaidCodes(text),
                                           [content, parent = QPointer<QWidget>(window), onError] {
                                               memoImageExporterSave(content, parent, onError);
                                           });
}
