#pragma once

#include "Browser/MonthOverview/MonthOverview.h"

#include <QString>

// The month in one sentence, composed locally: its days and memos and the tags of its
// first three threads.
namespace MonthSummarySentence {

// "12 天、30 条笔记，主要围绕：读书、工作/周报。", or "…，没有形成连续标签脉络。" without threads.
QString compose(const MonthOverview &overview);

} // namespace MonthSummarySentence
