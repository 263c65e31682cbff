#pragma once

#include <QDate>
#include <QString>
#include <QUuid>
#include <optional>

// A memo of the month worth a review: a near-copy of another memo of its day, or a memo
// whose opening names another date than the day it is filed under.
struct OverviewAnomaly {
    enum class Kind { duplicate, dateMismatch };

    // New for every detection, so two computations of a month never share one.
    QUuid id = QUuid::createUuid();
    Kind kind = Kind::duplicate;
    int day = 0;
    // The filing day; a row without one cannot be opened.
    std::optional<QDate> date;
    QString time;
    int seqNumber = 0;
    QString label;
    QString preview;
};
