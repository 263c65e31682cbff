#pragma once

#include "Core/Models/MemoFrontmatter.h"

#include <QDateTime>
#include <QJsonObject>
#include <QJsonValue>
#include <QMap>
#include <optional>

class JsonDecoder;
struct Memo;

// The JSON forms the draft records share. Moments are whole-second internet date-times,
// written in UTC and read as local times; a date with a fraction of a second, or any other
// form, does not read.
// Maps are objects keyed by stored attachment name. Readers throw DecodingError, so a
// draft is read whole or not at all. Writing an invalid date throws ZaveloError.
namespace DraftJsonKit {

QJsonValue dateValue(const QDateTime &instant);
// A calendar day, written "yyyy-MM-dd": the same day in whatever zone it is read.
QJsonValue dayValue(const QDate &day);
// A calendar day where readers take an internet date and time: the day's first instant with
// the writer's own offset ("2025-03-09T00:00:00+08:00", "+00:00" rather than "Z"), which
// dayStart() reads back as the same day in whatever zone.
QJsonValue dayStartValue(const QDate &day);
QJsonObject transcriptsObject(const TranscriptMap &transcripts);
QJsonObject textsObject(const TextMap &texts);
// Each day as dayStartValue() writes it.
QJsonObject dayStartsObject(const QMap<QString, QDateTime> &days);

QDateTime date(const JsonDecoder &decoder, const QString &key);
// A day as dayValue() writes it. An earlier build wrote the start of the day as an instant:
// its day as written when the text carries its offset, else the instant's local day.
QDate day(const JsonDecoder &decoder, const QString &key);
// A day as dayStartValue() writes it, or as an earlier build wrote it (the instant in UTC),
// taken as day() takes an instant; given as its first local instant. Only an internet date
// and time reads.
QDateTime dayStart(const JsonDecoder &decoder, const QString &key);
std::optional<QDateTime> optionalDayStart(const JsonDecoder &decoder, const QString &key);
TranscriptMap transcripts(const JsonDecoder &decoder, const QString &key);
std::optional<Memo> optionalMemo(const JsonDecoder &decoder, const QString &key);
// Maps that read as empty when the member is missing or null.
TextMap textsOrEmpty(const JsonDecoder &decoder, const QString &key);
QMap<QString, QDateTime> dayStartsOrEmpty(const JsonDecoder &decoder, const QString &key);

} // namespace DraftJsonKit
