#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <optional>

// One chat message of the bot's log. On disk it is one compact JSON object with "id",
// "direction" ("incoming" or "outgoing"), "timestamp" (seconds since 2001-01-01 UTC, with
// fraction) and "text".
struct FeishuLogEntry {
    enum class Direction { incoming, outgoing };

    QString id;
    Direction direction = Direction::incoming;
    QDateTime timestamp;
    QString text;

    // A new entry; its id is the whole Unix seconds of `timestamp`, "_" and six upper-case
    // hexadecimal digits of a new UUID (1741915805_9C41E2).
    static FeishuLogEntry make(Direction direction, const QDateTime &timestamp, const QString &text);

    // Seconds between 1970-01-01 and 2001-01-01 UTC.
    static constexpr qint64 referenceDateOffset = 978307200;

    QByteArray toJsonLine() const;
    // Nothing for a line that is not such an object (a key missing, another direction, a
    // timestamp that is not a number).
    static std::optional<FeishuLogEntry> fromJson(const QByteArray &line);

    bool operator==(const FeishuLogEntry &other) const = default;
};
