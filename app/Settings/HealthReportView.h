#pragma once

#include "Settings/DataHealthReport.h"
#include "Settings/SettingsBlocks.h"

#include <QWidget>

class QLabel;
class QVBoxLayout;

// One health report: the title in the success or warning colour with the issue count, the
// counts line and at most six issues, on the control background.
class HealthReportView : public QWidget {
    Q_OBJECT
public:
    explicit HealthReportView(QWidget *parent = nullptr);

    void setReport(const DataHealthReport &report);
    QLabel *title() const { return m_title; }
    QLabel *issueCount() const { return m_count; }
    QStringList issueLines() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    SettingsBlocks::Label *m_title;
    QLabel *m_count;
    QLabel *m_counts;
    QVBoxLayout *m_issues;
    bool m_healthy = true;
};
