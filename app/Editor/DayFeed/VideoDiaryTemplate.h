#pragma once

#include <QDate>
#include <QString>

// The text the composer's video-diary button appends: the "#视频日记" tag, today's date in
// Chinese and the number of the day since the diary began on 26 May 2026 (that day is 1).
namespace VideoDiaryTemplate {

// 26 May 2026.
QDate firstDay();

QString text(const QDate &today);
int dayNumber(const QDate &today);

} // namespace VideoDiaryTemplate
