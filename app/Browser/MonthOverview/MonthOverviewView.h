#pragma once

#include "Browser/MonthOverview/MonthOverviewModel.h"
#include "Browser/MonthOverview/MonthOverviewRows.h"
#include "Core/Ui/VirtualRowArea.h"

#include <QPointer>
#include <QWidget>

class DSAlert;

// The month at a glance in the window's detail column: month navigator with export, the
// totals card, the density chart, the tag threads (unfolding to their memos), the memos
// worth a review and the summary sentence. Shows "正在统计…" while the month is computed and
// starts afresh each time it is shown: the current month, nothing unfolded.
//
// The screen is one list of rows (MonthOverviewRows) in the shared virtual row area: only
// the rows near the visible area have widgets, and a change of the model touches only what
// it changed: the rows of a new month or folding, the navigator for the export, the summary
// row for the sentence.
class MonthOverviewView : public QWidget, private VirtualRowArea::Source {
    Q_OBJECT
public:
    explicit MonthOverviewView(MonthOverviewModel::Services services, QWidget *parent = nullptr);

    MonthOverviewModel &model() { return m_model; }
    VirtualRowArea *area() const { return m_area; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    int rowCount() const override;
    qint64 rowIdentity(int row) const override;
    int rowKind(int row) const override;
    QWidget *createRow(int kind, QWidget *parent) override;
    void bindRow(QWidget *widget, int row) override;
    int estimatedHeight(int row) const override;

    // `unfolding`: a thread or the review list opened or closed, and its rows come in or go
    // with the area's fade; any other change shows at once.
    void reloadRows(bool unfolding = false);
    // Binds the widget of the first row of that kind anew, when it is built.
    void rebindRowOf(MonthOverviewRows::Kind kind);
    QWidget *navigator();
    QWidget *loadingState();
    QWidget *emptyMonth();
    QWidget *statsCard(const MonthOverview &overview);
    QWidget *summarySection();
    void showExportError();

    MonthOverviewModel m_model;
    MonthOverviewRows m_rows;
    VirtualRowArea *m_area;
    QPointer<DSAlert> m_exportAlert;
};
