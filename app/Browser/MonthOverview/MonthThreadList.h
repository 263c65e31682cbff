#pragma once

#include "Browser/MonthOverview/MonthOverview.h"

#include <QWidget>
#include <optional>

class DSUnfoldBox;
class MonthOverviewModel;

// The month screen's "平行脉络": the first fifteen tag threads, each a row that unfolds to
// its memos; a memo row opens that memo. Built anew for every state of the model: a thread
// that opened or closed since the last build (`wasExpanded`) unfolds or folds once unfold()
// is called on the shown list.
class MonthThreadList : public QWidget {
    Q_OBJECT
public:
    static constexpr int maxRows = 15;

    MonthThreadList(MonthOverviewModel &model, const QList<TagThread> &threads,
                    const std::optional<QString> &wasExpanded, QWidget *parent = nullptr);

    // Moves the threads that changed to their new state.
    void unfold();

private:
    QWidget *threadRow(const TagThread &thread, bool isLast, bool wasExpanded);
    QWidget *entryRows(const TagThread &thread);

    MonthOverviewModel &m_model;
    // The threads that opened or closed since the last build.
    QList<DSUnfoldBox *> m_changing;
};
