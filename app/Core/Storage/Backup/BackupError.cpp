/*
 * Builds the errors of backup and restore, each through a factory that fixes the kind, the user's
 * text and the one detail that goes with it. The constructor is private, so a kind cannot be
 * paired with a detail of another: zipFailed(12) has status 12 and an empty reason.
 */
#include "Core/Storage/Backup/BackupError.h"

BackupError::BackupError(Kind kind, QString message, QString reason, int status)
    : ZaveloError(std::move(message)), m_kind(kind), m_reason(std::move(reason)), m_status(status)
{
}

BackupError BackupError::snapshotFailed(const QString &reason)
{
    return BackupError(Kind::snapshotFailed, QStringLiteral("备份副本创建失败：") + reason, reason, 0);
}

BackupError BackupError::zipFailed(int status)
{
    return BackupError(Kind::zipFailed, QStringLiteral("备份失败 (exit code: %1)").arg(status), {}, status);
}

BackupError BackupError::verifyFailed(int status)
{
    return BackupError(Kind::verifyFailed,
                       QStringLiteral("备份校验失败，压缩包可能损坏 (exit code: %1)").arg(status), {}, status);
}

BackupError BackupError::restoreFailed(const QString &reason)
{
    return BackupError(Kind::restoreFailed, QStringLiteral("恢复失败：") + reason, reason, 0);
}

BackupError BackupError::manifestNotFound()
{
    return BackupError(Kind::manifestNotFound,
                       QStringLiteral("ZIP 中未找到 ZaveloBackupManifest.json，可能不是 Zavelo 备份文件。"), {},
                       0);
}

BackupError BackupError::manifestTooLarge()
{
    // The text's 1 MB is the bound maxManifestBytes in ArchiveTool.cpp (1 << 20 bytes); the two
    // have to change together.
    return BackupError(Kind::manifestTooLarge,
                       QStringLiteral("ZIP 中的 ZaveloBackupManifest.json 超过 1 MB，不是有效的 Zavelo 备份清单。"), {}, 0);
}
