#pragma once

#include "Browser/MonthOverview/MonthOverviewModel.h"

#include <QPointer>
#include <QWidget>

class QMessageBox;
class QScrollArea;
class QVBoxLayout;

// The month at a glance in the window's detail column: month navigator with export, the
// totals card, the density chart, the tag threads (unfolding to their memos), the memos
// worth a review and the summary sentence. Shows "正在统计…" while the month is computed and
// goes back to the current month each time it is shown.
class MonthOverviewView : public QWidget {
    Q_OBJECT
public:
    explicit MonthOverviewView(MonthOverviewModel::Services services, QWidget *parent = nullptr);

    MonthOverviewModel &model() { return m_model; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void rebuild();
    QWidget *navigator();
    QWidget *loadingState();
    QWidget *emptyMonth();
    QWidget *statsCard(const MonthOverview &overview);
    QWidget *summarySection();
    void showExportError();

    MonthOverviewModel m_model;
    QScrollArea *m_scroll;
    QPointer<QMessageBox> m_exportAlert;
    // What the last build showed unfolded.
    std::optional<QString> m_builtThread;
    bool m_builtAnomalies = false;
};
