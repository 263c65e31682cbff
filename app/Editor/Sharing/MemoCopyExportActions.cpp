/*
 * Takes a memo out as text by two routes, the clipboard and a save panel. Each action first builds
 * its text, then hands it to the clipboard writer or to saveText, which asks for a target and
 * writes the file in the chooser's answer. Exceptions from building the Markdown and from writing
 * files are caught here and become messages through the subject's onError, while onCopied runs
 * after the clipboard has accepted the content.
 */
#include "Editor/Sharing/MemoCopyExportActions.h"

#include "Core/Extensions/DateFormatters.h"
#include "Core/Extensions/ZaveloError.h"
#include "Core/MemoTextUtilities.h"
#include "Core/Storage/FileKit.h"
#include "Core/Storage/MemoStore.h"
#include "Editor/Sharing/ClipboardWriter.h"
#include "Editor/Sharing/SaveFileChooser.h"
#include "Editor/Sharing/SaveTarget.h"
#include "Export/ExportFileName.h"
#include "Export/HTMLExporter.h"

#include <exception>
#include <optional>

namespace {

void report(const MemoCopyExportActions::Subject &subject, const QString &message)
{
    if (subject.onError)
        subject.onError(message);
}

std::optional<QString> markdownDocument(const MemoCopyExportActions::Subject &subject)
{
    // Catches everything, so a failure here reaches the callers as an empty optional. It has been
    // reported by then, and they just return.
    try {
        return MemoStore::markdownDocument(subject.memo);
    } catch (...) {
        report(subject, QStringLiteral("生成 Markdown 失败"));
        return std::nullopt;
    }
}

} // namespace

MemoCopyExportActions::MemoCopyExportActions(MarkdownCopyFolder copyFolder, SaveFileChooser *chooser,
                                             ClipboardWriter *clipboard)
    : m_copyFolder(std::move(copyFolder)), m_chooser(chooser), m_clipboard(clipboard)
{
}

QString MemoCopyExportActions::markdownFileName(const Memo &memo, const QDate &date)
{
    // Memo 7 of 7 March 2025 at "09:05" gives "Zavelo-2025-03-07-0905-007". The number is padded
    // to three digits but never cut, so 1234 stays "1234". The time is copied first because
    // remove() changes the string it is called on.
    const QString base = QStringLiteral("Zavelo-") + DateFormatters::isoDate().string(date.startOfDay())
        + QLatin1Char('-') + QString(memo.time).remove(QLatin1Char(':')) + QLatin1Char('-')
        + QStringLiteral("%1").arg(memo.seqNumber, 3, 10, QLatin1Char('0'));
    return ExportFileName::make(base, QStringLiteral("md"));
}

QString MemoCopyExportActions::htmlFileName(const Memo &memo)
{
    return QStringLiteral("memo-") + QString::number(memo.seqNumber) + QStringLiteral(".html");
}

void MemoCopyExportActions::copyBody(const Subject &subject) const
{
    // Both clipboard forms are made from this stripped text, so plain text and HTML carry the same
    // content.
    const QString text = MemoTextUtilities::stripOriginalComment(subject.memo.body);
    if (!clipboard().writeTextAndHtml(text, HTMLExporter::exportClipboardHTML(text)))
        return;
    if (subject.onCopied)
        subject.onCopied();
}

void MemoCopyExportActions::copyMarkdownDocument(const Subject &subject) const
{
    const std::optional<QString> document = markdownDocument(subject);
    if (!document)
        return;
    const QString file = m_copyFolder.path() + QLatin1Char('/') + markdownFileName(subject.memo, subject.date);
    try {
        // Must come before the write: it deletes whatever the folder holds, which would include
        // the new file. If either call throws, the method returns before touching the clipboard.
        m_copyFolder.recreate();
        FileKit::writeAtomically(file, document->toUtf8());
    } catch (...) {
        report(subject, QStringLiteral("复制失败：") + ZaveloError::describe(std::current_exception()));
        return;
    }
    // The file reference and its text replace the clipboard together.
    if (!clipboard().writeFileUrl(file, *document)) {
        report(subject, QStringLiteral("复制失败：") + QStringLiteral("剪贴板不可用"));
        return;
    }
    if (subject.onCopied)
        subject.onCopied();
}

void MemoCopyExportActions::exportAsHTML(const Subject &subject) const
{
    // The exporter takes the manager by reference, so a null pointer has to stop here.
    if (!subject.attachmentManager)
        return;
    const QString html = HTMLExporter::exportMemo(subject.memo, subject.date, *subject.attachmentManager);
    saveText(subject, html, QStringLiteral("HTML (*.html *.htm)"), QStringLiteral("html"), htmlFileName(subject.memo));
}

void MemoCopyExportActions::exportAsMarkdown(const Subject &subject) const
{
    const std::optional<QString> document = markdownDocument(subject);
    if (!document)
        return;
    saveText(subject, *document, QStringLiteral("Markdown (*.md *.markdown)"), QStringLiteral("md"),
             markdownFileName(subject.memo, subject.date));
}

void MemoCopyExportActions::saveText(const Subject &subject, const QString &text, const QString &nameFilter,
                                     const QString &suffix, const QString &proposedName) const
{
    const SaveFileRequest request{QString(), nameFilter, proposedName, suffix};
    // The callback owns copies of the subject and the text and does not use this object, so it can
    // run after saveText has returned. The copied window pointer turns null by itself if the
    // window is destroyed.
    chooser().choose(subject.window, request, [subject, text](std::optional<SaveTarget> target) {
        if (!target || target->path().isEmpty())
            return;
        try {
            FileKit::writeAtomically(target->path(), text.toUtf8());
            // Reached only when the write did not throw, so a target is never marked as saved
            // after a failed write.
            target->saved();
        } catch (...) {
            report(subject, QStringLiteral("导出失败：") + ZaveloError::describe(std::current_exception()));
        }
    });
}

SaveFileChooser &MemoCopyExportActions::chooser() const
{
    // Resolved on every use, so the shared chooser is not touched when one was passed in.
    return m_chooser ? *m_chooser : SaveFileChooser::shared();
}

ClipboardWriter &MemoCopyExportActions::clipboard() const
{
    return m_clipboard ? *m_clipboard : ClipboardWriter::shared();
}
