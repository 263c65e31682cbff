#pragma once

#include "Browser/MonthOverview/OverviewAnomaly.h"

#include <QList>
#include <QWidget>

class MonthOverviewModel;

// The month screen's "值得复查": a header with the number of memos worth a review that
// folds the list open and shut; a row with a filing day opens that memo.
class MonthReviewList : public QWidget {
    Q_OBJECT
public:
    MonthReviewList(MonthOverviewModel &model, const QList<OverviewAnomaly> &anomalies, QWidget *parent = nullptr);

private:
    QWidget *header(qsizetype found);
    QWidget *reviewRow(const OverviewAnomaly &anomaly, QWidget *parent);

    MonthOverviewModel &m_model;
};
