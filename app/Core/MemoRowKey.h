#pragma once

#include <QDate>
#include <QString>

// The key by which the day feed names a memo's row, so that other views can ask it to
// bring that memo into view: the seconds from 2001-01-01 00:00:00 UTC to the start of the
// memo's day in the current time zone, in the shortest decimal form that reads back to the
// same double, with at least one fractional digit; then "_" and the sequence number.
// For example "788918400.0_3".
namespace MemoRowKey {

QString make(const QDate &day, int seqNumber);

} // namespace MemoRowKey
