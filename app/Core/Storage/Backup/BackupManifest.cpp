/*
 * Builds a backup manifest, turns it into JSON and reads it back strictly. One table of names
 * serves archive kinds in both directions, and one set of key constants serves writer and reader,
 * so the two sides can't drift apart. Reading goes through a small typed reader that throws
 * DecodingError at the first missing or mistyped field, so a caller gets a complete manifest or
 * none. Whether a well-formed manifest may be restored is a separate question, answered by
 * isRestorable().
 */
#include "Core/Storage/Backup/BackupManifest.h"

#include "Core/Extensions/DateKit.h"
#include "Core/Extensions/DecodingError.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <cmath>

namespace BackupArchiveKinds {

namespace {
// The two texts can differ: `automatic` is "automatic" in the manifest but "auto" in a file name,
// `drive115` is "drive115" and "115".
struct KindNames {
    BackupArchiveKind kind;
    const char *rawValue;
    const char *suffix;
};
// Each kind needs a row here. Changing a raw value makes manifests that already carry the old one
// unreadable, because fromRawValue() no longer finds it.
constexpr KindNames kindNames[] = {
    {BackupArchiveKind::automatic, "automatic", "auto"},
    {BackupArchiveKind::nas, "nas", "nas"},
    {BackupArchiveKind::aliyun, "aliyun", "aliyun"},
    {BackupArchiveKind::drive115, "drive115", "115"},
    {BackupArchiveKind::manual, "manual", "manual"},
};

const KindNames &namesOf(BackupArchiveKind kind)
{
    for (const KindNames &names : kindNames) {
        if (names.kind == kind)
            return names;
    }
    // A kind without a row takes the names of the first one, so it would be written, and later
    // read back, as `automatic`.
    return kindNames[0];
}
} // namespace

QString rawValue(BackupArchiveKind kind)
{
    return QString::fromLatin1(namesOf(kind).rawValue);
}

// Matches the whole raw value, case included, and never the suffix: "drive115" gives a kind, "115"
// gives nothing.
std::optional<BackupArchiveKind> fromRawValue(const QString &rawValue)
{
    for (const KindNames &names : kindNames) {
        if (rawValue == QLatin1String(names.rawValue))
            return names.kind;
    }
    return std::nullopt;
}

QString fileNameSuffix(BackupArchiveKind kind)
{
    return QString::fromLatin1(namesOf(kind).suffix);
}

} // namespace BackupArchiveKinds

namespace {

// These spellings are the file format. As fromJson() requires each of them, renaming one makes
// existing archives unreadable.
const QString keyAppName = QStringLiteral("appName");
const QString keySchemaVersion = QStringLiteral("schemaVersion");
const QString keyArchiveKind = QStringLiteral("archiveKind");
const QString keyCreatedAt = QStringLiteral("createdAt");
const QString keySourcePath = QStringLiteral("sourcePath");
const QString keyRootStyle = QStringLiteral("rootStyle");
const QString keyIncludesVersions = QStringLiteral("includesVersions");
const QString keyAppVersion = QStringLiteral("appVersion");
const QString keyBuildNumber = QStringLiteral("buildNumber");
const QString keyRestoreNote = QStringLiteral("restoreNote");

class ManifestReader {
public:
    explicit ManifestReader(const QJsonObject &object) : m_object(object) {}

    // A key that is present with a JSON null passes here and is refused by the caller's type check
    // instead.
    QJsonValue required(const QString &key) const
    {
        const auto it = m_object.constFind(key);
        if (it == m_object.constEnd())
            throw DecodingError(QStringLiteral("备份清单缺少字段 %1").arg(key));
        return *it;
    }

    // Being noreturn, it lets date() and kind() dereference their optional straight after the
    // check.
    [[noreturn]] static void wrongType(const QString &key, const char *expected)
    {
        throw DecodingError(QStringLiteral("备份清单字段 %1 不是%2").arg(key, QString::fromUtf8(expected)));
    }

    QString string(const QString &key) const
    {
        const QJsonValue value = required(key);
        if (!value.isString())
            wrongType(key, "文本");
        return value.toString();
    }

    qint64 integer(const QString &key) const
    {
        const QJsonValue value = required(key);
        const double number = value.toDouble();
        if (!value.isDouble() || std::trunc(number) != number || std::abs(number) > 9.0e15)
            wrongType(key, "整数");
        return static_cast<qint64>(number);
    }

    bool boolean(const QString &key) const
    {
        const QJsonValue value = required(key);
        if (!value.isBool())
            wrongType(key, "布尔值");
        return value.toBool();
    }

    QDateTime date(const QString &key) const
    {
        const auto date = DateKit::parseInternetDateTime(string(key));
        if (!date)
            wrongType(key, " ISO 8601 日期");
        return date->toUTC();
    }

    BackupArchiveKind kind(const QString &key) const
    {
        const auto kind = BackupArchiveKinds::fromRawValue(string(key));
        if (!kind)
            wrongType(key, "已知的归档类型");
        return *kind;
    }

private:
    // Held by value because fromJson() passes a temporary object; a reference would dangle.
    QJsonObject m_object;
};

} // namespace

BackupManifest BackupManifest::make(BackupArchiveKind kind, const QDateTime &createdAt, const QString &sourcePath,
                                    bool includesVersions, const QString &buildNumber)
{
    BackupManifest manifest;
    manifest.appName = zaveloAppName;
    manifest.schemaVersion = currentSchemaVersion;
    manifest.archiveKind = kind;
    // Whole seconds in UTC: exactly what the file keeps.
    manifest.createdAt = QDateTime::fromSecsSinceEpoch(createdAt.toSecsSinceEpoch(), Qt::UTC);
    manifest.sourcePath = sourcePath;
    manifest.rootStyle = contentsRootStyle;
    manifest.includesVersions = includesVersions;
    manifest.appVersion = QCoreApplication::applicationVersion();
    manifest.buildNumber = buildNumber;
    manifest.restoreNote = defaultRestoreNote;
    return manifest;
}

// The archive kind plays no part. A manifest with schema version 2 still parses, and is refused
// only here.
bool BackupManifest::isRestorable() const
{
    return appName == zaveloAppName && schemaVersion == currentSchemaVersion
        && rootStyle == contentsRootStyle;
}

QByteArray BackupManifest::toJson() const
{
    // QJsonObject keeps its keys sorted, which is the order the file promises.
    QJsonObject object;
    object.insert(keyAppName, appName);
    object.insert(keySchemaVersion, schemaVersion);
    object.insert(keyArchiveKind, BackupArchiveKinds::rawValue(archiveKind));
    object.insert(keyCreatedAt, DateKit::internetDateTimeText(createdAt));
    object.insert(keySourcePath, sourcePath);
    object.insert(keyRootStyle, rootStyle);
    object.insert(keyIncludesVersions, includesVersions);
    object.insert(keyAppVersion, appVersion);
    object.insert(keyBuildNumber, buildNumber);
    object.insert(keyRestoreNote, restoreNote);
    return QJsonDocument(object).toJson(QJsonDocument::Indented);
}

BackupManifest BackupManifest::fromJson(const QByteArray &json)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(json, &parseError);
    if (parseError.error != QJsonParseError::NoError)
        throw DecodingError(QStringLiteral("备份清单不是有效的 JSON：%1").arg(parseError.errorString()));
    if (!document.isObject())
        throw DecodingError(QStringLiteral("备份清单不是 JSON 对象"));

    // Fields are read in this order, so when several are bad the error names the first of them.
    const ManifestReader reader(document.object());
    BackupManifest manifest;
    manifest.appName = reader.string(keyAppName);
    manifest.schemaVersion = reader.integer(keySchemaVersion);
    manifest.archiveKind = reader.kind(keyArchiveKind);
    manifest.createdAt = reader.date(keyCreatedAt);
    manifest.sourcePath = reader.string(keySourcePath);
    manifest.rootStyle = reader.string(keyRootStyle);
    manifest.includesVersions = reader.boolean(keyIncludesVersions);
    manifest.appVersion = reader.string(keyAppVersion);
    manifest.buildNumber = reader.string(keyBuildNumber);
    manifest.restoreNote = reader.string(keyRestoreNote);
    return manifest;
}
