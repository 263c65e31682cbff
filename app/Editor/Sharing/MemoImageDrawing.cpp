/*
 * Draws a memo image as a chain of steps. draw lists the diagram sources that lack a snapshot, and
 * drawFrom takes one off the list, has it prepared and calls itself again from that callback until
 * the list is empty and the image can be rendered. With nothing to wait for, the result is
 * delivered inside the call to draw.
 */
#include "Editor/Sharing/MemoImageDrawing.h"

#include "Editor/Markdown/MarkdownBlockParser.h"
#include "Editor/MarkdownViews/MarkdownDiagramSeams.h"
#include "Editor/Sharing/ExportView.h"

#include <QPointer>

namespace MemoImageDrawing {
namespace {

struct Drawing {
    MemoImageContent content;
    QPointer<QObject> owner;
    // Tells "no owner given" from "owner destroyed", since the pointer is null in both cases.
    bool owned = false;
    Done done;
};

void drawFrom(const std::shared_ptr<Drawing> &drawing, QStringList pending)
{
    if (drawing->owned && !drawing->owner)
        return;
    if (pending.isEmpty()) {
        drawing->done(MemoImageRenderer::render(drawing->content, ExportView::layoutWidth));
        return;
    }
    if (MemoImageRenderer::isSurelyTooTall(drawing->content, ExportView::layoutWidth)) {
        drawing->done({{}, MemoImageRenderer::Failure::tooTall});
        return;
    }
    const QString next = pending.takeFirst();
    // The callback holds the shared state and the shortened list, which keeps both alive between
    // steps.
    MarkdownDiagramSeams::prepareSnapshots({next}, [drawing, pending] { drawFrom(drawing, pending); });
}

} // namespace

void draw(const MemoImageContent &content, QObject *owner, Done done)
{
    // Only the diagrams still without a snapshot cost a wait.
    QStringList pending;
    for (const QString &source : MarkdownBlockParser::mermaidCodes(content.bodyText))
        if (!pending.contains(source) && MarkdownDiagramSeams::snapshot(source).isNull())
            pending.append(source);
    drawFrom(std::make_shared<Drawing>(Drawing{content, owner, owner != nullptr, std::move(done)}), pending);
}

} // namespace MemoImageDrawing
