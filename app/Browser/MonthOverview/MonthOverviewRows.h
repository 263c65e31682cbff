#pragma once

#include "Browser/MonthOverview/MonthOverview.h"

#include <QHash>
#include <QList>
#include <QString>
#include <optional>

// The month screen as a list of rows, so that its view builds widgets only for the rows near
// the visible area: the navigator, the loading or empty state, or the totals, the chart, the
// threads (each thread and, while it is open, each of its memos a row), the review header and
// its rows, and the summary. A row knows its place in a card (the rounded background some
// rows share), the divider and the room below it. Identities stay the
// same for the same thread, memo or review row across states, so a change of the folding
// keeps the widgets of the rows that remain.
class MonthOverviewRows {
public:
    enum class Kind {
        navigator,
        loading,
        emptyMonth,
        stats,
        chart,
        threadsTitle,
        noThreads,
        thread,
        threadEntry,
        reviewHeader,
        noReviews,
        review,
        summary,
    };

    static constexpr int maxThreads = 15;
    static constexpr int sectionGap = 16;

    struct Row {
        Kind kind = Kind::navigator;
        // thread and threadEntry: the thread; threadEntry: its memo; review: the anomaly.
        int thread = -1;
        int item = -1;
        bool cardTop = false;
        bool cardBottom = false;
        bool inCard = false;
        bool dividerBelow = false;
        // Room below the row inside its card: after an open thread's memos.
        int paddingBelow = 0;
        // Room below the row outside any card: between sections, or after a title.
        int gapBelow = 0;
        qint64 identity = 0;
    };

    struct State {
        const MonthOverview *overview = nullptr; // none while computing
        std::optional<QString> expandedThread;
        bool showAnomalies = false;
    };

    // The rows of a state.
    void update(const State &state);

    const QList<Row> &rows() const { return m_rows; }

private:
    qint64 identityOf(const QString &key);

    QList<Row> m_rows;
    QHash<QString, qint64> m_identities;
};
