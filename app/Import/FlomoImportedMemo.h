#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

// One memo as read from a flomo export page.
struct FlomoImportedMemo {
    // When it was written; the present moment when its time text was missing or unreadable.
    QDateTime date;
    // "HH:mm" of date, or "00:00" when only a day or nothing could be read.
    QString time;
    QString body;
    // Without "#", in page order.
    QStringList tags;
    // The src values of its image and audio elements, entity-decoded, duplicates kept.
    QStringList mediaRefs;

    bool operator==(const FlomoImportedMemo &) const = default;
};
