#pragma once

#include "Browser/MonthOverview/MonthOverview.h"

#include <QWidget>

class MonthOverviewModel;

// The month screen's "平行脉络": the first fifteen tag threads, each a row that unfolds to
// its memos; a memo row opens that memo. Built anew for every state of the model.
class MonthThreadList : public QWidget {
    Q_OBJECT
public:
    static constexpr int maxRows = 15;

    MonthThreadList(MonthOverviewModel &model, const QList<TagThread> &threads, QWidget *parent = nullptr);

private:
    QWidget *threadRow(const TagThread &thread, bool isLast);
    QWidget *entryRows(const TagThread &thread);

    MonthOverviewModel &m_model;
};
