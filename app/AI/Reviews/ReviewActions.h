#pragma once

#include "AI/Reviews/ReviewStyle.h"

#include <QString>
#include <QtGlobal>

// Names one review run, so that the end of an older, cancelled run is not taken for the
// end of the newer one.
using ReviewRun = quint64;

// How the sidebar's review launcher starts and cancels AI reviews. The application
// registers the real actions (setShared); until then there are none and the launcher
// starts nothing. Main thread.
//
// Whoever implements it posts NotificationNames::monthlySummaryCompleted exactly once when
// a run ends (saved, failed or cancelled), with the run's number in the user information
// under `runKey` (a qulonglong).
class ReviewActions {
public:
    static inline const QString runKey = QStringLiteral("run");

    virtual ~ReviewActions() = default;

    // Each start first cancels a run still going and returns the new run's number.
    virtual ReviewRun startMonthly(ReviewStyle style, int year, int month) = 0;
    virtual ReviewRun startAnnual(ReviewStyle style, int year) = 0;
    // Cancels the running review, if any.
    virtual void cancel() = 0;

    // The registered actions, or none.
    static ReviewActions *shared();
    // Not owned; pass nullptr to unregister.
    static void setShared(ReviewActions *actions);
};
