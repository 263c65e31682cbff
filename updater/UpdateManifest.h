#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <optional>

// What "update.json" says about a package in the update folder. The record sets no bounds;
// the readers check them.
struct UpdateManifest {
    QString version;
    qint64 build = 0;
    QDateTime createdAt;
    QString notes;
    std::optional<QString> sha256;
    std::optional<QString> archiveName;

    bool operator==(const UpdateManifest &other) const;

    QJsonObject toJson() const;
    // Throws DecodingError for a missing key, a wrong type or a date that is not
    // "yyyy-MM-ddTHH:mm:ss" with a zone; unknown keys are ignored.
    static UpdateManifest fromJson(const QJsonObject &object, const QString &path = QString());
    // Compact JSON / the whole document; decode() throws DecodingError.
    QByteArray encode() const;
    static UpdateManifest decode(const QByteArray &json);

    // Internet date-time with whole seconds and a zone designator, written in UTC with "Z".
    static QString formatDate(const QDateTime &date);
    static std::optional<QDateTime> parseDate(const QString &text);
};
