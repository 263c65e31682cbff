/*
 * Builds the diary text from a date alone, counting days from a fixed first day.
 */
#include "Editor/DayFeed/VideoDiaryTemplate.h"

#include <QLocale>

namespace VideoDiaryTemplate {

QDate firstDay()
{
    return QDate(2026, 5, 26);
}

int dayNumber(const QDate &today)
{
    // The first day gives 0 + 1 = 1, the next day 2, and the day before it 0.
    return static_cast<int>(firstDay().daysTo(today)) + 1;
}

QString text(const QDate &today)
{
    if (!today.isValid())
        return {};
    const QString date =
        QLocale(QLocale::Chinese, QLocale::China).toString(today, QStringLiteral("yyyy年M月d号，dddd"));
    return QStringLiteral("#视频日记\n随时随地一日一拍。今天是") + date + QStringLiteral("。拍摄视频日记的第")
        + QString::number(dayNumber(today)) + QStringLiteral("天");
}

} // namespace VideoDiaryTemplate
