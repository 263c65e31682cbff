#pragma once

#include <QList>
#include <QString>
#include <QtGlobal>

// The styles an AI review of the user's memos can be written in, in the order the
// launcher lists them.
enum class ReviewStyle { diary, warm, proPattern, proValue, proSecondOrder };

namespace ReviewStyleKit {

QList<ReviewStyle> all();
QString displayName(ReviewStyle style);
QString description(ReviewStyle style);
// A bundled symbol name (DS::Icons).
QString icon(ReviewStyle style);
bool isPro(ReviewStyle style);
// Whether the annual review has a prompt for the style; it rejects the others.
bool hasAnnualPrompt(ReviewStyle style);
// The styles offered for an annual review, or for a monthly one.
QList<ReviewStyle> offered(bool annual);

} // namespace ReviewStyleKit

// Names one review started from the launcher, so that the end of an older, cancelled run
// is not taken for the end of the newer one.
using ReviewRunToken = quint64;

// How the sidebar's review launcher starts and cancels AI reviews. The application
// registers the real actions (setShared); until then there are none and the launcher
// starts nothing. Main thread.
//
// Whoever implements it posts NotificationNames::monthlySummaryCompleted when a run ends
// (saved, failed or cancelled), with the run's token in the user information under
// `runTokenKey` (a qulonglong).
class ReviewActions {
public:
    static inline const QString runTokenKey = QStringLiteral("runToken");

    virtual ~ReviewActions() = default;

    // A new request first cancels a run still going.
    virtual void startMonthly(ReviewStyle style, int year, int month, ReviewRunToken token) = 0;
    virtual void startAnnual(ReviewStyle style, int year, ReviewRunToken token) = 0;
    virtual void cancel(ReviewRunToken token) = 0;

    // The registered actions, or none.
    static ReviewActions *shared();
    // Not owned; pass nullptr to unregister.
    static void setShared(ReviewActions *actions);
};
