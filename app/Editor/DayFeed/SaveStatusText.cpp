/*
 * Turns a save state into the mark, texts and error flag of the status item, without keeping
 * anything between calls.
 */
#include "Editor/DayFeed/SaveStatusText.h"

#include <QLocale>

SaveStatusText SaveStatusText::of(const DayViewModel::SaveState &state)
{
    using Kind = DayViewModel::SaveState::Kind;
    switch (state.kind) {
    case Kind::idle: return {};
    case Kind::saving:
        return {true, Mark::spinner, QStringLiteral("保存中"), QStringLiteral("正在写入本地 Markdown"), false};
    case Kind::saved:
        return {true, Mark::checkmark, QStringLiteral("已保存 ") + timeText(state.savedAt),
                QStringLiteral("已写入本地 Markdown"), false};
    // The only kind that sets the error flag; its tooltip is the state's own reason.
    case Kind::failed: return {true, Mark::warning, QStringLiteral("保存失败"), state.failure, true};
    }
    // Reached only by a value outside the enum; it shows nothing, as idle does.
    return {};
}

QString SaveStatusText::timeText(const QDateTime &moment)
{
    // A fixed pattern: the system's 12-hour setting must not change it.
    return QLocale(QLocale::Chinese, QLocale::China).toString(moment.time(), QStringLiteral("HH:mm"));
}
