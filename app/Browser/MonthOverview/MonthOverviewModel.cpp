/*
 * Moves the overview screen between months and runs its two background jobs, the statistics and
 * the export text. A change of month goes through recompute(), which clears the old results,
 * announces the empty state and later publishes the new statistics. Both jobs start in
 * runOnShownMonth() and come back to the model's thread, where the members are changed. The
 * summary is composed on request from finished statistics and is dropped with them.
 */
#include "Browser/MonthOverview/MonthOverviewModel.h"

#include "Browser/MonthOverview/MonthExportContent.h"
#include "Browser/MonthOverview/MonthOverviewStore.h"
#include "Browser/MonthOverview/MonthSummarySentence.h"
#include "Core/Concurrency/Background.h"
#include "Editor/Sharing/MonthMarkdownSaver.h"

#include <QPointer>
#include <QWidget>

namespace {

QDate firstOfMonth(const QDate &day)
{
    // Anchors are kept on day 1 so that two dates of one month compare equal and addMonths() never
    // has to shorten a day, as January 31 plus one month would.
    return QDate(day.year(), day.month(), 1);
}

} // namespace

// The anchor reads m_services, not the moved-from parameter, which works because m_services is
// declared first. Nothing is computed yet; showCurrentMonth() starts that.
MonthOverviewModel::MonthOverviewModel(Services services, QObject *parent)
    : QObject(parent), m_services(std::move(services)), m_monthAnchor(firstOfMonth(m_services.today()))
{
}

void MonthOverviewModel::announce(void (MonthOverviewModel::*specific)())
{
    Q_EMIT(this->*specific)();
    Q_EMIT changed();
}

QString MonthOverviewModel::monthTitle() const
{
    return QStringLiteral("%1 年 %2 月").arg(m_monthAnchor.year()).arg(m_monthAnchor.month());
}

void MonthOverviewModel::showCurrentMonth()
{
    // A new visit, not a new month: what the last visit unfolded goes with it.
    m_showAnomalies = false;
    m_expandedThread.reset();
    m_monthAnchor = firstOfMonth(m_services.today());
    recompute();
}

void MonthOverviewModel::shiftMonth(int months)
{
    setMonth(m_monthAnchor.addMonths(months));
}

void MonthOverviewModel::goToCurrentMonth()
{
    setMonth(firstOfMonth(m_services.today()));
}

void MonthOverviewModel::setMonth(const QDate &anchor)
{
    if (!anchor.isValid() || anchor == m_monthAnchor)
        return;
    // The unfolded tag is kept, so a thread that also recurs in the new month appears unfolded
    // there.
    m_monthAnchor = anchor;
    recompute();
}

void MonthOverviewModel::recompute()
{
    // Jobs may finish out of order: after two quick month changes with generations 5 and 6, the
    // result of 5 is dropped even if it arrives last.
    const quint64 generation = ++m_generation;
    m_overview.reset();
    m_summary.reset();
    announce(&MonthOverviewModel::overviewChanged);

    runOnShownMonth(&MonthOverviewStore::compute, [this, generation](QFuture<MonthOverview> computed) {
        if (generation != m_generation)
            return;
        m_overview = computed.result();
        announce(&MonthOverviewModel::overviewChanged);
    });
}

template <typename Work, typename Done>
void MonthOverviewModel::runOnShownMonth(Work work, Done done)
{
    // The job takes its own copies of the entries function, year and month, so the worker never
    // reads the model while the main thread changes it.
    WorkExecutor &executor = m_services.executor ? *m_services.executor : Background::sharedExecutor();
    Background::runThen(
        executor, this,
        [entries = m_services.entries, year = m_monthAnchor.year(), month = m_monthAnchor.month(), work] {
            return work(year, month, entries());
        },
        std::move(done));
}

void MonthOverviewModel::toggleAnomalies()
{
    m_showAnomalies = !m_showAnomalies;
    announce(&MonthOverviewModel::foldingChanged);
}

void MonthOverviewModel::toggleThread(const QString &tag)
{
    if (m_expandedThread == tag)
        m_expandedThread.reset();
    else
        m_expandedThread = tag;
    announce(&MonthOverviewModel::foldingChanged);
}

void MonthOverviewModel::composeSummary()
{
    // Does nothing until the statistics are there, and composes at most once per computation.
    if (!m_overview || m_summary)
        return;
    m_summary = MonthSummarySentence::compose(*m_overview);
    announce(&MonthOverviewModel::summaryChanged);
}

void MonthOverviewModel::selectMemo(const QDate &day, int seqNumber) const
{
    if (m_services.selectMemo && day.isValid())
        m_services.selectMemo(day, seqNumber);
}

void MonthOverviewModel::exportMonth(QWidget *window)
{
    if (!canExport() || m_exporting)
        return;
    m_exporting = true;
    announce(&MonthOverviewModel::exportChanged);

    // Captured now, because the user may move to another month while the text is rendered or the
    // save panel is open.
    const int year = m_monthAnchor.year();
    const int month = m_monthAnchor.month();
    runOnShownMonth(&MonthExportContent::render,
                    [this, window = QPointer<QWidget>(window), year, month](QFuture<QString> rendered) {
                        // The model may be gone when the saver reports back, so its callback
                        // checks this pointer before touching any member.
                        const QPointer<MonthOverviewModel> self(this);
                        MonthMarkdownSaver::save(
                            window, rendered.result(), year, month,
                            [self](const MonthMarkdownSaver::Result &result) {
                                if (!self)
                                    return;
                                self->m_exporting = false;
                                if (result.outcome == MonthMarkdownSaver::Outcome::failed)
                                    self->m_exportError = QStringLiteral("写入失败：") + result.reason;
                                self->announce(&MonthOverviewModel::exportChanged);
                            },
                            m_services.saveChooser);
                    });
}

void MonthOverviewModel::clearExportError()
{
    if (!m_exportError)
        return;
    m_exportError.reset();
    announce(&MonthOverviewModel::exportChanged);
}
