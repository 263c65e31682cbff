/*
 * Converts the update record between its fields and JSON. Writing goes from toJson() to bytes;
 * reading goes from bytes to an object and then through fromJson(), which throws at the first
 * field that does not read, so no half-filled record is returned. Dates pass through formatDate()
 * and parseDate(), which keep whole seconds in UTC. A createdAt with milliseconds therefore does
 * not compare equal after a round trip.
 */
#include "updater/UpdateManifest.h"

#include "Core/Models/JsonDecoder.h"
#include "updater/UpdateJsonKit.h"

#include <QRegularExpression>
#include <QTimeZone>

bool UpdateManifest::operator==(const UpdateManifest &other) const
{
    // Validity is compared too, so an unset date does not equal a valid one.
    return version == other.version && build == other.build && createdAt == other.createdAt
        && createdAt.isValid() == other.createdAt.isValid() && notes == other.notes && sha256 == other.sha256
        && archiveName == other.archiveName;
}

QString UpdateManifest::formatDate(const QDateTime &date)
{
    return date.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")) + QLatin1Char('Z');
}

std::optional<QDateTime> UpdateManifest::parseDate(const QString &text)
{
    // Whole seconds and a zone ("Z" or "+hh:mm"); fractions or a missing zone do not read.
    static const QRegularExpression form(QStringLiteral(
        "^\\d{4}-\\d{2}-\\d{2}T\\d{2}:\\d{2}:\\d{2}(Z|[+-]\\d{2}:\\d{2})$"));
    if (!form.match(text).hasMatch())
        return std::nullopt;
    const QDateTime parsed = QDateTime::fromString(text, Qt::ISODate);
    // The pattern checks only the digits' places: "2024-13-01T00:00:00Z" matches it, but there is
    // no month 13.
    if (!parsed.isValid())
        return std::nullopt;
    // "2024-05-01T08:00:00+08:00" becomes 2024-05-01 00:00:00 UTC.
    return parsed.toUTC();
}

QJsonObject UpdateManifest::toJson() const
{
    QJsonObject object{{QStringLiteral("version"), version},
                       {QStringLiteral("build"), build},
                       {QStringLiteral("createdAt"), formatDate(createdAt)},
                       {QStringLiteral("notes"), notes}};
    // An unset optional leaves its key out instead of writing null or an empty text.
    if (sha256)
        object.insert(QStringLiteral("sha256"), *sha256);
    if (archiveName)
        object.insert(QStringLiteral("archiveName"), *archiveName);
    return object;
}

UpdateManifest UpdateManifest::fromJson(const QJsonObject &object, const QString &path)
{
    const JsonDecoder decoder(object, path);
    UpdateManifest manifest;
    manifest.version = decoder.text(QStringLiteral("version"));
    manifest.build = decoder.integer(QStringLiteral("build"));
    const QString created = decoder.text(QStringLiteral("createdAt"));
    const std::optional<QDateTime> date = parseDate(created);
    // The error names the nested key: with path "a" it reports "a.createdAt", with an empty path
    // just "createdAt".
    if (!date)
        throw DecodingError::invalidValue(path.isEmpty() ? QStringLiteral("createdAt") : path + QStringLiteral(".createdAt"),
                                          created);
    manifest.createdAt = *date;
    manifest.notes = decoder.text(QStringLiteral("notes"));
    manifest.sha256 = decoder.optionalText(QStringLiteral("sha256"));
    manifest.archiveName = decoder.optionalText(QStringLiteral("archiveName"));
    return manifest;
}

QByteArray UpdateManifest::encode() const
{
    return UpdateJsonKit::encode(toJson());
}

UpdateManifest UpdateManifest::decode(const QByteArray &json)
{
    return fromJson(UpdateJsonKit::decodeObject(json));
}
