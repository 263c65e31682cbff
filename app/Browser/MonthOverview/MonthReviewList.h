#pragma once

#include "Browser/MonthOverview/OverviewAnomaly.h"

#include <QtGlobal>

class MonthOverviewModel;
class QAbstractButton;
class QWidget;

// The rows of the month screen's "值得复查": a header with the number of memos worth a
// review that folds the list open and shut, the line shown when there is none, and one row
// per memo; a row with a filing day opens that memo. The screen lists them one row each.
namespace MonthReviewList {

QAbstractButton *header(MonthOverviewModel &model, qsizetype found, QWidget *parent);
QWidget *noReviews(QWidget *parent);
QAbstractButton *reviewRow(MonthOverviewModel &model, const OverviewAnomaly &anomaly, QWidget *parent);

} // namespace MonthReviewList
