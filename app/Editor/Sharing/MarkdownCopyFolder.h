#pragma once

#include <QString>

// The folder a Markdown copy of a memo lives in while it is on the clipboard:
// "zavelo-md-copies" in the user's own runtime folder (XDG_RUNTIME_DIR, private to the
// user), emptied on every copy so it only ever holds the latest file. A folder in the shared
// temporary folder could be planted by another user; here the folder and its parent must be
// the user's own, never links, and are cleared without following links.
class MarkdownCopyFolder {
public:
    // The folder below the user's runtime folder.
    static MarkdownCopyFolder standard();
    // The folder below `parent` (tests use a temporary root).
    explicit MarkdownCopyFolder(QString parent);

    const QString &path() const { return m_path; }

    // Removes the folder with everything in it and creates it empty (mode 0700). Throws
    // FileError with the reason when the parent or the new folder is not the user's own
    // private folder, or when it cannot be made.
    void recreate() const;

private:
    QString m_parent;
    QString m_path;
};
