#pragma once

#include "Core/Extensions/DecodingError.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <optional>
#include <utility>

// Typed reading of a keyed record from a JSON object, the JSON counterpart of
// YamlDecoder: a key whose value is null counts as missing; a missing required key or a
// value of another kind throws DecodingError naming the key's path
// ("audioTranscripts.a.m4a.segments[0].start").
class JsonDecoder {
public:
    explicit JsonDecoder(QJsonObject object, QString path = QString());
    // Throws DecodingError unless `value` is an object.
    JsonDecoder(const QJsonValue &value, QString path);

    const QString &path() const { return m_path; }
    const QJsonObject &object() const { return m_object; }

    QString text(const QString &key) const;
    std::optional<QString> optionalText(const QString &key) const;
    // A JSON number without a fraction that fits 64 bits.
    qint64 integer(const QString &key) const;
    std::optional<qint64> optionalInteger(const QString &key) const;
    double real(const QString &key) const;
    bool boolean(const QString &key) const;
    std::optional<bool> optionalBoolean(const QString &key) const;
    QStringList textList(const QString &key) const;
    QMap<QString, QString> textMap(const QString &key) const;
    // A nested object, or nothing when the key is absent or null.
    std::optional<JsonDecoder> optionalObject(const QString &key) const;
    // An array of objects.
    QList<JsonDecoder> objectList(const QString &key) const;
    // An object of objects, keyed by text.
    QList<std::pair<QString, JsonDecoder>> objectEntries(const QString &key) const;

private:
    // The value of `key`, or nothing when it is absent or null.
    std::optional<QJsonValue> present(const QString &key) const;
    QJsonValue required(const QString &key) const;
    QString pathOf(const QString &key) const;

    QJsonObject m_object;
    QString m_path;
};
