/*
 * Creates log entries and converts them to and from single lines of JSON. Times are held as
 * QDateTime but stored as seconds from the 2001 reference date, so the offset is subtracted on
 * writing and added back on reading.
 */
#include "Core/Feishu/FeishuLogEntry.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QUuid>
#include <cmath>

namespace {

// Writing and reading share these two words, so they cannot drift apart; changing one makes lines
// already on disk unreadable.
const QString FeishuLogEntryIncoming = QStringLiteral("incoming");
const QString FeishuLogEntryOutgoing = QStringLiteral("outgoing");

} // namespace

FeishuLogEntry FeishuLogEntry::make(Direction direction, const QDateTime &timestamp, const QString &text)
{
    const qint64 seconds = timestamp.toMSecsSinceEpoch() / 1000; // towards zero
    // Without braces the first eight characters are hexadecimal digits, so the leading six hold no
    // brace or hyphen.
    const QString uuid = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    return {QStringLiteral("%1_%2").arg(seconds).arg(uuid.left(6)), direction, timestamp, text};
}

QByteArray FeishuLogEntry::toJsonLine() const
{
    // For example 1741915805250 ms becomes 1741915805.25, and less the offset 763608605.25.
    const double seconds = static_cast<double>(timestamp.toMSecsSinceEpoch()) / 1000.0 - referenceDateOffset;
    const QJsonObject object{{QStringLiteral("id"), id},
                             {QStringLiteral("direction"), direction == Direction::incoming ? FeishuLogEntryIncoming : FeishuLogEntryOutgoing},
                             {QStringLiteral("timestamp"), seconds},
                             {QStringLiteral("text"), text}};
    // Compact output has no line breaks and escapes those in the text, which keeps an entry on one
    // line.
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

std::optional<FeishuLogEntry> FeishuLogEntry::fromJson(const QByteArray &line)
{
    const QJsonDocument document = QJsonDocument::fromJson(line);
    if (!document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    const QJsonValue id = object.value(QStringLiteral("id"));
    const QJsonValue direction = object.value(QStringLiteral("direction"));
    const QJsonValue timestamp = object.value(QStringLiteral("timestamp"));
    const QJsonValue text = object.value(QStringLiteral("text"));
    if (!id.isString() || !direction.isString() || !timestamp.isDouble() || !text.isString())
        return std::nullopt;
    // Needed because the choice below would take any other word for outgoing.
    if (direction.toString() != FeishuLogEntryIncoming && direction.toString() != FeishuLogEntryOutgoing)
        return std::nullopt;
    const double unixSeconds = timestamp.toDouble() + referenceDateOffset;
    // Bounds the value before llround: 1.0e13 seconds is 1.0e16 ms, well within a qint64.
    if (!std::isfinite(unixSeconds) || std::fabs(unixSeconds) > 1.0e13)
        return std::nullopt;
    return FeishuLogEntry{id.toString(),
                          direction.toString() == FeishuLogEntryIncoming ? Direction::incoming : Direction::outgoing,
                          QDateTime::fromMSecsSinceEpoch(std::llround(unixSeconds * 1000.0)), text.toString()};
}
