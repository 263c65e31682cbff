#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <optional>

// How an archive was made. The raw value is what the manifest stores; the suffix is what
// the archive's file name carries. The system itself only makes `automatic` archives; the
// others are accepted when an archive carrying them is read.
enum class BackupArchiveKind { automatic, nas, aliyun, drive115, manual };

namespace BackupArchiveKinds {
QString rawValue(BackupArchiveKind kind);
std::optional<BackupArchiveKind> fromRawValue(const QString &rawValue);
QString fileNameSuffix(BackupArchiveKind kind);
} // namespace BackupArchiveKinds

// "ZaveloBackupManifest.json" at the root of every archive: identifies the archive as ours
// and says how to read it. Written pretty-printed with sorted keys and UTC dates to the
// second; read from any JSON layout, all ten keys required, each of its own JSON type,
// extra keys ignored.
struct BackupManifest {
    QString appName;
    qint64 schemaVersion = 0;
    BackupArchiveKind archiveKind = BackupArchiveKind::automatic;
    QDateTime createdAt;
    QString sourcePath;
    QString rootStyle;
    bool includesVersions = false;
    QString appVersion;
    QString buildNumber;
    QString restoreNote;

    static inline const QString fileName = QStringLiteral("ZaveloBackupManifest.json");
    static inline const QString zaveloAppName = QStringLiteral("Zavelo");
    static constexpr qint64 currentSchemaVersion = 1;
    static inline const QString contentsRootStyle = QStringLiteral("contents");
    static inline const QString defaultRestoreNote = QStringLiteral(
        "Unzip into a Zavelo data directory. Zavelo can identify this archive by "
        "ZaveloBackupManifest.json.");

    // The manifest this application writes for a snapshot finished at `createdAt`; the
    // version is the application's, the build number the installed build's.
    static BackupManifest make(BackupArchiveKind kind, const QDateTime &createdAt, const QString &sourcePath,
                               bool includesVersions, const QString &buildNumber = QString());

    // Whether a restore may use an archive carrying this manifest: our name, format
    // version 1 and the contents-at-root layout.
    bool isRestorable() const;

    QByteArray toJson() const;
    // Throws DecodingError naming the key that is missing or malformed.
    static BackupManifest fromJson(const QByteArray &json);

    bool operator==(const BackupManifest &other) const = default;
};
