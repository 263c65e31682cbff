#pragma once

#include "Core/Extensions/SafeDateFormatter.h"

// The shared formatters every file name, folder name, header field, log line and label
// goes through, so the same pattern, locale and calendar are used everywhere. Each is
// created on first use (thread-safely) and lives until the process ends.
namespace DateFormatters {
// "yyyy-MM-dd": day folders and day keys.
SafeDateFormatter &isoDate();
// "yyyy-MM-dd HH:mm:ss": dates of imported notes.
SafeDateFormatter &isoDateTime();
// "HH:mm": a memo's time, times in the bot log.
SafeDateFormatter &timeOnly();
// "yyyy": legacy year folders.
SafeDateFormatter &yearOnly();
// "MM": legacy month folders.
SafeDateFormatter &monthOnly();
// "yyyy-MM-dd_HHmmss": backup archives, the trash folder of a removed attachment.
SafeDateFormatter &fileNameTimestamp();
// "yyyyMMddHHmmsszzz" (milliseconds last): suffix that keeps trash folder names unique.
SafeDateFormatter &preciseTimestamp();
// "yyyy-MM-dd HH:mm": full date and time in the bot log.
SafeDateFormatter &exportDateTime();
// "yyyy.M.d H:mm" in Chinese: dates in the HTML export and the data-safety settings.
SafeDateFormatter &chineseDateTime();
} // namespace DateFormatters
