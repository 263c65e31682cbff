#pragma once

#include "Browser/MonthOverview/OverviewAnomaly.h"

#include <QList>
#include <QWidget>

class DSUnfoldBox;
class MonthOverviewModel;

// The month screen's "值得复查": a header with the number of memos worth a review that
// folds the list open and shut; a row with a filing day opens that memo. Built anew for
// every state of the model: when the list opened or closed since the last build
// (`wasShown`), it unfolds or folds once unfold() is called on the shown list.
class MonthReviewList : public QWidget {
    Q_OBJECT
public:
    MonthReviewList(MonthOverviewModel &model, const QList<OverviewAnomaly> &anomalies, bool wasShown,
                    QWidget *parent = nullptr);

    void unfold();

private:
    QWidget *header(qsizetype found);
    QWidget *reviewRow(const OverviewAnomaly &anomaly, QWidget *parent);
    QWidget *body(const QList<OverviewAnomaly> &anomalies);

    MonthOverviewModel &m_model;
    // The list, when it opened or closed since the last build.
    DSUnfoldBox *m_changing = nullptr;
};
