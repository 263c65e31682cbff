#pragma once

#include "Core/Models/MemoFrontmatter.h"

#include <QDateTime>
#include <QJsonObject>
#include <QMap>
#include <QString>
#include <QStringList>
#include <optional>

struct Memo;

// Typed reads of the members of one draft object. A required member that is missing or
// null, or any member of the wrong JSON type, throws DecodingError naming the member, so
// a draft is either read whole or not at all. Optional members read as nothing when
// missing or null. Dates must be whole-second internet date-times.
class DraftJsonReader {
public:
    explicit DraftJsonReader(const QJsonObject &object);

    QString string(const QString &key) const;
    std::optional<QString> optionalString(const QString &key) const;
    QStringList stringList(const QString &key) const;
    std::optional<qint64> optionalInteger(const QString &key) const;
    QDateTime date(const QString &key) const;
    std::optional<QDateTime> optionalDate(const QString &key) const;
    QJsonObject object(const QString &key) const;
    std::optional<QJsonObject> optionalObject(const QString &key) const;
    std::optional<Memo> optionalMemo(const QString &key) const;

    TranscriptMap transcriptMap(const QString &key) const;
    // Maps that read as empty when the member is missing or null.
    TextMap textMapOrEmpty(const QString &key) const;
    QMap<QString, QDateTime> dateMapOrEmpty(const QString &key) const;

private:
    // The member's value, or nothing when it is missing or null.
    std::optional<QJsonValue> present(const QString &key) const;
    QJsonValue required(const QString &key) const;

    QJsonObject m_object;
};
