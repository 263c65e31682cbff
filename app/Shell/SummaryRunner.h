#pragma once

#include "AI/Records/AIConfig.h"
#include "AI/Reviews/ReviewActions.h"
#include "AI/Reviews/ReviewChat.h"
#include "AI/Reviews/ReviewPeriod.h"

#include <QDate>
#include <QObject>
#include <functional>
#include <memory>

class DayStore;
class DayViewModel;
class SearchIndex;
struct Memo;

// Runs the AI reviews the sidebar's launcher asks for, one at a time: collects the
// period's memos on the worker pool, asks the chat service, saves the review as a memo of
// today and refreshes the views. Every run ends by posting monthlySummaryCompleted once
// with its number; a failure is shown as the day view model's error. A cancelled run
// aborts its request and saves nothing. Main thread.
class SummaryRunner : public QObject, public ReviewActions {
    Q_OBJECT
public:
    struct Services {
        DayStore *dayStore = nullptr;
        SearchIndex *searchIndex = nullptr;
        std::function<DayViewModel &()> viewModel;
        // The AI settings a run starts with.
        std::function<AIConfig()> aiConfig;
        ReviewChatFactory chat;
        // The day a saved review is filed under.
        std::function<QDate()> today = [] { return QDate::currentDate(); };
    };

    explicit SummaryRunner(Services services, QObject *parent = nullptr);
    ~SummaryRunner() override;

    void setChatFactory(ReviewChatFactory chat) { m_services.chat = std::move(chat); }

    ReviewRun startMonthly(ReviewStyle style, int year, int month) override;
    ReviewRun startAnnual(ReviewStyle style, int year) override;
    void cancel() override;

private:
    struct Run;

    ReviewRun start(const ReviewPeriod &period, ReviewStyle style);
    void ask(const std::shared_ptr<Run> &run, const ReviewRequest &request);
    void save(const std::shared_ptr<Run> &run, const QString &text);
    void succeed(const std::shared_ptr<Run> &run, const Memo &memo, const QDate &day);
    void fail(const std::shared_ptr<Run> &run, const std::exception_ptr &error);
    void end(const std::shared_ptr<Run> &run);

    Services m_services;
    std::shared_ptr<Run> m_current;
    ReviewRun m_lastRun = 0;
};
