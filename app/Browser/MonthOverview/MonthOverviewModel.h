#pragma once

#include "Browser/MonthOverview/MonthOverview.h"
#include "Core/Storage/Search/MemoEntry.h"

#include <QDate>
#include <QObject>
#include <functional>
#include <optional>

class QWidget;
class SaveFileChooser;
class WorkExecutor;

// The state of the month overview screen: the month shown, its statistics (computed on an
// executor, since reading the index may first build it), the unfolded thread and review
// list, the summary sentence and the month's Markdown export. Main thread; the widget over
// it only draws what it says.
class MonthOverviewModel : public QObject {
    Q_OBJECT
public:
    struct Services {
        // Every memo of the index in its order; called on the executor only.
        std::function<QList<MemoEntry>()> entries;
        // The worker pool unless given; must outlive the model's jobs.
        WorkExecutor *executor = nullptr;
        std::function<QDate()> today = &QDate::currentDate;
        // A memo chosen in a thread or the review list: its filing day and number.
        std::function<void(const QDate &day, int seqNumber)> selectMemo;
        // The save panel; the shared one unless given.
        SaveFileChooser *saveChooser = nullptr;
    };

    explicit MonthOverviewModel(Services services, QObject *parent = nullptr);

    // The first day of the month shown.
    QDate monthAnchor() const { return m_monthAnchor; }
    // "2026 年 3 月".
    QString monthTitle() const;
    int daysInMonth() const { return m_monthAnchor.daysInMonth(); }

    // Nothing while the month shown is being computed.
    const std::optional<MonthOverview> &overview() const { return m_overview; }
    bool canExport() const { return m_overview && m_overview->totalMemos > 0; }

    // The screen is shown: back to the current month, computed afresh, nothing unfolded.
    void showCurrentMonth();
    void shiftMonth(int months);
    // The current month; nothing is computed again when it is already shown.
    void goToCurrentMonth();

    bool showAnomalies() const { return m_showAnomalies; }
    void toggleAnomalies();
    // At most one thread is unfolded; unfolding one folds the other.
    std::optional<QString> expandedThread() const { return m_expandedThread; }
    void toggleThread(const QString &tag);

    std::optional<QString> summary() const { return m_summary; }
    void composeSummary();

    void selectMemo(const QDate &day, int seqNumber) const;

    // Renders the month off the main thread, then offers it in a save panel modal to
    // `window`; a failed write sets exportError().
    void exportMonth(QWidget *window);
    bool isExporting() const { return m_exporting; }
    // "写入失败：" and the reason of the last failed write, until cleared.
    std::optional<QString> exportError() const { return m_exportError; }
    void clearExportError();

Q_SIGNALS:
    // Any of the state above changed; one of the signals below says what.
    void changed();
    // The month shown, its statistics (computing or computed) and with them the summary.
    void overviewChanged();
    // A thread or the review list folded or unfolded.
    void foldingChanged();
    void summaryChanged();
    // The export started or ended, or its failure was dealt with.
    void exportChanged();

private:
    // Emits the specific signal, then changed().
    void announce(void (MonthOverviewModel::*specific)());
    void setMonth(const QDate &anchor);
    void recompute();
    // Runs `work(year, month, memos)` for the month shown now on the executor, then hands
    // its future to `done` on this object's thread.
    template <typename Work, typename Done>
    void runOnShownMonth(Work work, Done done);

    Services m_services;
    QDate m_monthAnchor;
    std::optional<MonthOverview> m_overview;
    // Raised by every computation started; an older one's result is dropped.
    quint64 m_generation = 0;
    bool m_showAnomalies = false;
    std::optional<QString> m_expandedThread;
    std::optional<QString> m_summary;
    bool m_exporting = false;
    std::optional<QString> m_exportError;
};
