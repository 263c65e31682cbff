#pragma once

#include <QDate>
#include <QString>
#include <optional>

// The data root and every standard location below it. A plain value: it only computes
// paths and never touches the disk.
//
// Days are calendar dates (QDate): a day folder is "yyyy-MM-dd" directly under the root,
// and it is also the folder of that day's attachment files. A memo file is its sequence
// number, zero-filled to at least three digits, plus ".md".
class DiskPaths {
public:
    // Keeps `rootPath` exactly as given: no trailing-slash, ".." or link clean-up here
    // (the write coordinator canonicalises roots for itself).
    explicit DiskPaths(QString rootPath);

    // "ZaveloData" in the user's home folder. A start makes it only once it has seen what a
    // restore cut short may have left beside it (StartupRecovery::prepareRoot()).
    static DiskPaths defaultPaths();

    const QString &rootPath() const { return m_rootPath; }

    QString dayDir(const QDate &day) const;
    // The same folder as dayDir(): attachments lie beside the memo files.
    QString attachmentDir(const QDate &day) const;
    QString memoPath(const QDate &day, int seqNumber) const;
    // "%03d" + ".md": 7 -> "007.md", 1000 -> "1000.md".
    static QString memoFileName(int seqNumber);
    // The memo number a file name stands for, the one reading of memo file names: ASCII
    // digits with an optional sign, then ".md", a number from 1 up to the largest int
    // ("007.md" and "7.md" are 7). Anything else ("0.md", "-3.md", " 7.md", "7a.md",
    // "007.MD") names no memo.
    static std::optional<int> memoNumber(const QString &fileName);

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
