#pragma once

#include "Core/Models/Memo.h"
#include "Editor/Sharing/MarkdownCopyFolder.h"

#include <QDate>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>

class AttachmentManager;
class ClipboardWriter;
class SaveFileChooser;

// A card's four ways to take one memo out as text: the body as rich clipboard text, the
// memo's whole file through a copied file, and saving it as HTML or Markdown. Main thread;
// nothing here changes the memo or the data folder. Failures go to the memo's onError.
class MemoCopyExportActions {
public:
    // The memo the card shows and what the card reports through.
    struct Subject {
        Memo memo;
        // The card's day: locates attachments and names the files.
        QDate date;
        const AttachmentManager *attachmentManager = nullptr;
        // The window save panels are modal to.
        QPointer<QWidget> window;
        // Failure texts for the user; may be empty.
        std::function<void(const QString &message)> onError;
        // After a successful copy (the card shows its "copied" confirmation).
        std::function<void()> onCopied;
    };

    // Null chooser or clipboard: the shared ones, looked up on each call.
    explicit MemoCopyExportActions(MarkdownCopyFolder copyFolder = MarkdownCopyFolder::standard(),
                                   SaveFileChooser *chooser = nullptr, ClipboardWriter *clipboard = nullptr);

    // The body without its kept pre-rewrite text, as plain text beside its clipboard HTML.
    void copyBody(const Subject &subject) const;
    // The memo's file text written to the copy folder, then that file (and its text) on the
    // clipboard. The clipboard is touched only once the file is written.
    void copyMarkdownDocument(const Subject &subject) const;
    // The memo's HTML fragment, saved where the user chooses.
    void exportAsHTML(const Subject &subject) const;
    // The memo's file text, saved where the user chooses.
    void exportAsMarkdown(const Subject &subject) const;

    // "Zavelo-<yyyy-MM-dd>-<time without ":">-<number as %03d>.md", made safe as a file name.
    static QString markdownFileName(const Memo &memo, const QDate &date);
    // "memo-<number>.html".
    static QString htmlFileName(const Memo &memo);

private:
    SaveFileChooser &chooser() const;
    ClipboardWriter &clipboard() const;
    void saveText(const Subject &subject, const QString &text, const QString &nameFilter, const QString &suffix,
                  const QString &proposedName) const;

    MarkdownCopyFolder m_copyFolder;
    SaveFileChooser *m_chooser;
    ClipboardWriter *m_clipboard;
};
