/*
 * Produces a monthly or annual review in three asynchronous steps: compose the request on a
 * worker, ask the chat, save the reply as a memo on a worker. The continuations come back to this
 * object, and a shared Run carries the state from step to step. Starting a run cancels the one
 * before it. Success, failure and a noticed cancellation all finish in end(), which posts the
 * completion with the run's number.
 */
#include "Shell/SummaryRunner.h"

#include "AI/Reviews/ReviewMemoWriter.h"
#include "Core/Concurrency/Background.h"
#include "Core/Extensions/NotificationCenter.h"
#include "Core/Extensions/NotificationNames.h"
#include "Core/Extensions/ZaveloError.h"
#include "Core/Storage/CancellationToken.h"
#include "Core/Storage/DayStore.h"
#include "Core/Storage/Search/SearchIndex.h"
#include "Editor/ViewModel/DayViewModel.h"

struct SummaryRunner::Run {
    ReviewRun number = 0;
    ReviewPeriod period;
    ReviewStyle style = ReviewStyle::diary;
    CancellationToken token;
    std::unique_ptr<ReviewChat> chat;
    bool ended = false;
};

SummaryRunner::SummaryRunner(Services services, QObject *parent) : QObject(parent), m_services(std::move(services))
{
}

SummaryRunner::~SummaryRunner()
{
    // Another instance may have been registered since; only this object's own registration is
    // withdrawn.
    if (ReviewActions::shared() == this)
        ReviewActions::setShared(nullptr);
}

ReviewRun SummaryRunner::startMonthly(ReviewStyle style, int year, int month)
{
    return start(ReviewPeriod::ofMonth(year, month), style);
}

ReviewRun SummaryRunner::startAnnual(ReviewStyle style, int year)
{
    return start(ReviewPeriod::ofYear(year), style);
}

void SummaryRunner::cancel()
{
    // Posts no completion itself: the cancelled run's pending step sees the token when it returns
    // and calls end().
    if (const std::shared_ptr<Run> run = std::exchange(m_current, nullptr))
        run->token.cancel();
}

ReviewRun SummaryRunner::start(const ReviewPeriod &period, ReviewStyle style)
{
    cancel();
    auto run = std::make_shared<Run>();
    run->number = ++m_lastRun;
    run->period = period;
    run->style = style;
    m_current = run;
    // The run owns the token, so a strong pointer in this callback would keep the run alive in a
    // cycle. The chat is null while the request is still being composed.
    run->token.onCancel([weak = std::weak_ptr<Run>(run)] {
        if (const std::shared_ptr<Run> cancelled = weak.lock(); cancelled && cancelled->chat)
            cancelled->chat->abort();
    });

    // Read once at the start, so a settings change during collecting does not affect this run.
    const AIConfig config = m_services.aiConfig ? m_services.aiConfig() : AIConfig();
    // Collecting reads every memo file of the period: the worker pool's job.
    Background::runThen(
        this,
        [store = *m_services.dayStore, index = m_services.searchIndex, period, style] {
            return ReviewComposer::compose(store, *index, period, style);
        },
        [this, run, config](QFuture<ReviewRequest> composed) {
            if (run->token.isCancelled())
                return end(run);
            ReviewRequest request;
            try {
                request = composed.result();
            } catch (...) {
                // Exceptions thrown on the worker resurface from result() and become the error
                // shown to the user.
                return fail(run, std::current_exception());
            }
            if (!m_services.chat)
                return fail(run, std::make_exception_ptr(ZaveloError(QStringLiteral("未配置 AI 服务。"))));
            run->chat = m_services.chat(config);
            ask(run, request);
        });
    return run->number;
}

void SummaryRunner::ask(const std::shared_ptr<Run> &run, const ReviewRequest &request)
{
    run->chat->send(request).then(this, [this, run, prefix = request.replyPrefix](QFuture<QString> reply) {
        // A reply that arrives after the user cancelled is dropped, whatever it holds.
        if (run->token.isCancelled())
            return end(run);
        QString text;
        try {
            text = reply.result();
        } catch (...) {
            return fail(run, std::current_exception());
        }
        // The reply is saved with the request's prefix put back in front of it.
        save(run, prefix + text);
    });
}

void SummaryRunner::save(const std::shared_ptr<Run> &run, const QString &text)
{
    // Taken once, so writing and indexing use the same day even if midnight passes in between.
    const QDate today = m_services.today();
    Background::runThen(
        this,
        [store = *m_services.dayStore, period = run->period, style = run->style, text, today]() mutable {
            return ReviewMemoWriter::save(store, period, style, text, today);
        },
        [this, run, today](QFuture<Memo> saved) {
            // No cancellation check here: once the memo is written, it must still reach the index
            // and the timeline. The try also covers succeed(), so an error while refreshing is
            // reported too.
            try {
                succeed(run, saved.result(), today);
            } catch (...) {
                fail(run, std::current_exception());
            }
        });
}

void SummaryRunner::succeed(const std::shared_ptr<Run> &run, const Memo &memo, const QDate &day)
{
    // Patching the index finds the review at once without reloading every memo.
    m_services.searchIndex->indexMemo(memo, day);
    m_services.viewModel().loadAllMemos();
    NotificationCenter::shared().post(NotificationNames::refreshSidebarTags);
    end(run);
}

void SummaryRunner::fail(const std::shared_ptr<Run> &run, const std::exception_ptr &error)
{
    const QString prefix = run->period.isAnnual() ? QStringLiteral("年度总结生成失败：") : QStringLiteral("总结生成失败：");
    m_services.viewModel().setLastError(prefix + ZaveloError::describe(error));
    end(run);
}

void SummaryRunner::end(const std::shared_ptr<Run> &run)
{
    // Lets a run complete only once, even if succeed() throws after ending it and fail() follows.
    // The flag is set before posting, so an observer that leads back here finds the run already
    // ended.
    if (run->ended)
        return;
    run->ended = true;
    NotificationCenter::shared().post(NotificationNames::monthlySummaryCompleted, {},
                                      {{ReviewActions::runKey, QVariant::fromValue<qulonglong>(run->number)}});
}
