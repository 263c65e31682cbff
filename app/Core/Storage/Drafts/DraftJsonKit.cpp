#include "Core/Storage/Drafts/DraftJsonKit.h"

#include "Core/Extensions/DateKit.h"
#include "Core/Extensions/DecodingError.h"
#include "Core/Extensions/ZaveloError.h"
#include "Core/Models/JsonDecoder.h"
#include "Core/Models/Memo.h"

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
    // Written in UTC, taken in local time: in the zone it was written in, the day a reader
    // takes from it (the edited memo's, the one shown, an attachment's) is the local day it
    // was written for.
    return date->toLocalTime();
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

QJsonObject datesObject(const QMap<QString, QDateTime> &dates)
{
    QJsonObject object;
    for (auto it = dates.begin(); it != dates.end(); ++it)
        object.insert(it.key(), dateValue(it.value()));
    return object;
}

QDateTime date(const JsonDecoder &decoder, const QString &key)
{
    return parsedDate(decoder.text(key), pathOf(decoder, key));
}

std::optional<QDateTime> optionalDate(const JsonDecoder &decoder, const QString &key)
{
    const std::optional<QString> text = decoder.optionalText(key);
    if (!text)
        return std::nullopt;
    return parsedDate(*text, pathOf(decoder, key));
}

QDate day(const JsonDecoder &decoder, const QString &key)
{
    const QString text = decoder.text(key);
    if (const std::optional<QDate> written = DateKit::parseDay(text))
        return *written;
    const QDateTime instant = parsedDate(text, pathOf(decoder, key));
    // "2025-03-09T00:00:00+08:00": the writer's own day. "…Z" kept no zone: the reader's.
    return text.endsWith(u'Z', Qt::CaseInsensitive) ? instant.date() : *DateKit::parseDay(text.left(10));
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

QMap<QString, QDateTime> datesOrEmpty(const JsonDecoder &decoder, const QString &key)
{
    const std::optional<JsonDecoder> dates = decoder.optionalObject(key);
    if (!dates)
        return {};
    QMap<QString, QDateTime> map;
    for (const QString &name : dates->object().keys())
        map.insert(name, date(*dates, name));
    return map;
}

} // namespace DraftJsonKit
