/*
 * Asks a chooser for a target, writes the text there as UTF-8 and hands one result to `done`,
 * whether the file was saved, cancelled or failed.
 */
#include "Editor/Sharing/MonthMarkdownSaver.h"

#include "Core/Extensions/ZaveloError.h"
#include "Core/Storage/FileKit.h"
#include "Editor/Sharing/SaveFileChooser.h"
#include "Editor/Sharing/SaveTarget.h"
#include "Export/MonthMarkdownExporter.h"

#include <exception>

void MonthMarkdownSaver::save(QWidget *window, const QString &content, int year, int month,
                              std::function<void(const Result &result)> done, SaveFileChooser *chooser)
{
    const SaveFileRequest request{MonthMarkdownExporter::saveTitle(year, month), QStringLiteral("Markdown (*.md)"),
                                  MonthMarkdownExporter::proposedFileName(year, month), QStringLiteral("md")};
    SaveFileChooser &panel = chooser ? *chooser : SaveFileChooser::shared();
    // Content and callback are captured by value because the answer can come after save() has
    // returned.
    panel.choose(window, request, [content, done = std::move(done)](std::optional<SaveTarget> target) {
        // Starts as cancelled, which stays the answer without a target or with an empty path.
        Result result;
        if (target && !target->path().isEmpty()) {
            try {
                FileKit::writeAtomically(target->path(), content.toUtf8());
                // Reached only if the write did not throw, so a failed write is never reported as
                // saved.
                target->saved();
                result.outcome = Outcome::saved;
            } catch (...) {
                result = {Outcome::failed, ZaveloError::describe(std::current_exception())};
            }
        }
        if (done)
            done(result);
    });
}
