#pragma once

#include "AI/Reviews/ReviewNoteCollector.h"
#include "AI/Reviews/ReviewPeriod.h"
#include "AI/Reviews/ReviewStyle.h"

#include <QList>
#include <QString>
#include <optional>

class DayStore;

// What one review sends to the chat service, and what goes before its reply.
struct ReviewRequest {
    static constexpr int maxTokens = 8192;

    QString systemPrompt;
    QString userMessage;
    // The data overview a professional monthly review starts with; empty otherwise.
    QString replyPrefix;
};

// Builds a review's request from the period's memos: the statistics, every memo in full
// and, for a month, the previous month's review to compare with.
class ReviewComposer {
public:
    // Reads the period's day folders and looks the previous review up in the index (not on
    // the main thread). Throws ReviewError: noNotes before unsupportedStyle, so an empty
    // year reports that it is empty.
    static ReviewRequest compose(const DayStore &store, const SearchIndex &index, const ReviewPeriod &period,
                                 ReviewStyle style);

    static ReviewRequest month(const QList<ReviewNote> &notes, const std::optional<QString> &previousReview,
                               int year, int month, ReviewStyle style);
    static ReviewRequest year(const QList<ReviewNote> &notes, int year, ReviewStyle style);

    // "yyyy年M月" of the month's first day.
    static QString monthTitle(const QDate &firstOfMonth);
};
