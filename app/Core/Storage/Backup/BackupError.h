#pragma once

#include "Core/Extensions/ZaveloError.h"

// The error of making, reading and restoring backups; message() is what the user sees.
class BackupError : public ZaveloError {
public:
    enum class Kind { snapshotFailed, zipFailed, verifyFailed, restoreFailed, manifestNotFound, manifestTooLarge };

    static BackupError snapshotFailed(const QString &reason);
    static BackupError zipFailed(int status);
    static BackupError verifyFailed(int status);
    static BackupError restoreFailed(const QString &reason);
    static BackupError manifestNotFound();
    // An entry of the manifest's name far larger than any manifest: not one of ours.
    static BackupError manifestTooLarge();

    Kind kind() const { return m_kind; }
    // The reason of snapshotFailed and restoreFailed; empty otherwise.
    const QString &reason() const { return m_reason; }
    // The tool's exit status of zipFailed and verifyFailed; 0 otherwise.
    int status() const { return m_status; }

private:
    BackupError(Kind kind, QString message, QString reason, int status);

    Kind m_kind;
    QString m_reason;
    int m_status;
};
