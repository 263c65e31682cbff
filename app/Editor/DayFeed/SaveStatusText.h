#pragma once

#include "Editor/ViewModel/DayViewModel.h"

#include <QDateTime>
#include <QString>

// What the composer's status item shows for the view model's save state: nothing when
// idle, "保存中" with a spinner, "已保存 HH:mm" with a check mark, or "保存失败" in the error
// colour with the whole reason as its tooltip.
struct SaveStatusText {
    enum class Mark { none, spinner, checkmark, warning };

    bool visible = false;
    Mark mark = Mark::none;
    QString text;
    QString toolTip;
    bool isError = false;

    static SaveStatusText of(const DayViewModel::SaveState &state);
    // The time of day, 24-hour, two digits each: "09:05".
    static QString timeText(const QDateTime &moment);
};
