#pragma once

#include "Browser/MonthOverview/MonthOverview.h"

class MonthOverviewModel;
class QAbstractButton;
class QWidget;

// The rows of the month screen's "平行脉络": its title, the line shown when no thread
// formed, a thread's row that unfolds it and the row of each of its memos, which opens that
// memo. The screen lists them one row each.
namespace MonthThreadList {

QWidget *title(QWidget *parent);
QWidget *noThreads(QWidget *parent);
QAbstractButton *threadRow(MonthOverviewModel &model, const TagThread &thread, QWidget *parent);
QAbstractButton *entryRow(MonthOverviewModel &model, const ThreadEntry &entry, QWidget *parent);

} // namespace MonthThreadList
