#pragma once

#include <QDate>
#include <QString>

// The data root and every standard location below it. A plain value: it only computes
// paths and never touches the disk (except defaultPaths(), which creates the root).
//
// Days are calendar dates (QDate): a day folder is "yyyy-MM-dd" directly under the root,
// and it is also the folder of that day's attachment files. A memo file is its sequence
// number, zero-filled to at least three digits, plus ".md".
class DiskPaths {
public:
    // Keeps `rootPath` exactly as given: no trailing-slash, ".." or link clean-up here
    // (the write coordinator canonicalises roots for itself).
    explicit DiskPaths(QString rootPath);

    // "ZaveloData" in the user's home folder, created when missing. A failure to create
    // it is ignored: the value is returned all the same.
    static DiskPaths defaultPaths();

    const QString &rootPath() const { return m_rootPath; }

    QString dayDir(const QDate &day) const;
    // The same folder as dayDir(): attachments lie beside the memo files.
    QString attachmentDir(const QDate &day) const;
    QString memoPath(const QDate &day, int seqNumber) const;
    // "%03d" + ".md": 7 -> "007.md", 1000 -> "1000.md".
    static QString memoFileName(int seqNumber);

    QString configDir() const;   // "_config"
    QString trashDir() const;    // ".trash"
    QString versionsDir() const; // ".versions"
    QString updatesDir() const;  // ".updates"
    QString metaDir() const;     // ".meta"

    bool operator==(const DiskPaths &other) const { return m_rootPath == other.m_rootPath; }

private:
    QString child(const QString &name) const;

    QString m_rootPath;
};
