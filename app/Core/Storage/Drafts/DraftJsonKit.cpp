#include "Core/Storage/Drafts/DraftJsonKit.h"

#include "Core/Extensions/DateKit.h"
#include "Core/Extensions/DecodingError.h"
#include "Core/Extensions/ZaveloError.h"
#include "Core/Models/JsonDecoder.h"
#include "Core/Models/Memo.h"

#include <cstdlib>

namespace DraftJsonKit {

namespace {
QString pathOf(const JsonDecoder &decoder, const QString &key)
{
    return decoder.path().isEmpty() ? key : decoder.path() + QLatin1Char('.') + key;
}

QDateTime parsedDate(const QString &text, const QString &path)
{
    const std::optional<QDateTime> date = DateKit::parseInternetDateTime(text);
    if (!date)
        throw DecodingError::invalidValue(path, text);
    // A moment, taken in local time. The days the drafts name are read through dayOfInstant(),
    // which keeps the day the writer meant whatever the zone of the reader.
    return date->toLocalTime();
}

// The day an internet date and time names: as written when the text carries its offset (the
// writer's own day), else the reader's day of the instant, as a text in UTC kept no zone.
QDate dayOfInstant(const QString &text, const QString &path)
{
    const QDateTime instant = parsedDate(text, path);
    return text.endsWith(u'Z', Qt::CaseInsensitive) ? instant.date() : *DateKit::parseDay(text.left(10));
}

QString offsetText(int offsetSeconds)
{
    const int magnitude = std::abs(offsetSeconds);
    return QStringLiteral("%1%2:%3")
        .arg(offsetSeconds < 0 ? QLatin1Char('-') : QLatin1Char('+'))
        .arg(magnitude / 3600, 2, 10, QLatin1Char('0'))
        .arg(magnitude / 60 % 60, 2, 10, QLatin1Char('0'));
}

ZaveloError unwritableDate()
{
    return ZaveloError(QStringLiteral("草稿中的时间无效，无法保存。"));
}
} // namespace

QJsonValue dateValue(const QDateTime &instant)
{
    if (!instant.isValid())
        throw unwritableDate();
    return DateKit::internetDateTimeText(instant);
}

QJsonValue dayValue(const QDate &day)
{
    if (!day.isValid())
        throw unwritableDate();
    return DateKit::dayText(day);
}

QJsonValue dayStartValue(const QDate &day)
{
    if (!day.isValid())
        throw unwritableDate();
    const QDateTime start = day.startOfDay();
    // Whole minutes, taken down: a zone's old local mean time (+08:05:43) has seconds the form
    // cannot hold, and the instant written then falls a little into the day, never before it.
    const int offset = start.offsetFromUtc();
    const int minutes = offset >= 0 ? offset / 60 : -((-offset + 59) / 60);
    return DateKit::dayText(day) + QLatin1Char('T') + start.time().toString(QStringLiteral("HH:mm:ss"))
        + offsetText(minutes * 60);
}

QJsonObject transcriptsObject(const TranscriptMap &transcripts)
{
    QJsonObject object;
    for (auto it = transcripts.begin(); it != transcripts.end(); ++it)
        object.insert(it.key(), it.value().toJson());
    return object;
}

QJsonObject textsObject(const TextMap &texts)
{
    QJsonObject object;
    for (auto it = texts.begin(); it != texts.end(); ++it)
        object.insert(it.key(), it.value());
    return object;
}

QJsonObject dayStartsObject(const QMap<QString, QDateTime> &days)
{
    QJsonObject object;
    for (auto it = days.begin(); it != days.end(); ++it)
        object.insert(it.key(), dayStartValue(it.value().date()));
    return object;
}

QDateTime date(const JsonDecoder &decoder, const QString &key)
{
    return parsedDate(decoder.text(key), pathOf(decoder, key));
}

QDate day(const JsonDecoder &decoder, const QString &key)
{
    const QString text = decoder.text(key);
    if (const std::optional<QDate> written = DateKit::parseDay(text))
        return *written;
    return dayOfInstant(text, pathOf(decoder, key));
}

QDateTime dayStart(const JsonDecoder &decoder, const QString &key)
{
    return dayOfInstant(decoder.text(key), pathOf(decoder, key)).startOfDay();
}

std::optional<QDateTime> optionalDayStart(const JsonDecoder &decoder, const QString &key)
{
    if (!decoder.optionalText(key))
        return std::nullopt;
    return dayStart(decoder, key);
}

TranscriptMap transcripts(const JsonDecoder &decoder, const QString &key)
{
    TranscriptMap map;
    for (const auto &[name, transcript] : decoder.objectEntries(key))
        map.insert(name, AudioTranscript::fromJson(transcript));
    return map;
}

std::optional<Memo> optionalMemo(const JsonDecoder &decoder, const QString &key)
{
    const std::optional<JsonDecoder> memo = decoder.optionalObject(key);
    if (!memo)
        return std::nullopt;
    return Memo::fromJson(memo->object());
}

TextMap textsOrEmpty(const JsonDecoder &decoder, const QString &key)
{
    if (!decoder.optionalObject(key))
        return {};
    return decoder.textMap(key);
}

QMap<QString, QDateTime> dayStartsOrEmpty(const JsonDecoder &decoder, const QString &key)
{
    const std::optional<JsonDecoder> days = decoder.optionalObject(key);
    if (!days)
        return {};
    QMap<QString, QDateTime> map;
    for (const QString &name : days->object().keys())
        map.insert(name, dayStart(*days, name));
    return map;
}

} // namespace DraftJsonKit
