#pragma once

#include <QString>

// Checks unpacked backup data before it may replace the data root: every memo file of
// every day folder must open with a frontmatter block that parses, and there must be at
// least one memo. Attachments and everything outside the day folders are not examined.
class StagedDataValidator {
public:
    explicit StagedDataValidator(QString stagingFolder);

    // Throws BackupError::restoreFailed naming the first unreadable memo file, or saying
    // that there is nothing to restore; FileError when a folder or file cannot be read;
    // CancellationError between memo files.
    void validate() const;

private:
    QString m_stagingFolder;
};
