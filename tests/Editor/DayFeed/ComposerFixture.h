#pragma once

#include "Core/Extensions/ZaveloError.h"
#include "Core/Storage/Drafts/DraftWriteQueue.h"
#include "Editor/DayFeed/ComposerModel.h"
#include "support/DayViewModelFixture.h"
#include "support/FakeRecordingController.h"
#include "support/ManualScheduler.h"

#include <QPromise>
#include <chrono>
#include <memory>
#include <vector>

using namespace std::chrono_literals;

// A writing assistant whose answers the test gives, one request at a time.
class ScriptedWritingAssistant {
public:
    struct Request {
        QString operation;
        QString text;
        std::shared_ptr<QPromise<QString>> promise;
    };

    std::vector<Request> requests;

    WritingAssistantFactory factory()
    {
        return [this](const AIConfig &) { return std::make_unique<Assistant>(*this); };
    }

    void answer(const QString &text)
    {
        auto &promise = *requests.back().promise;
        promise.addResult(text);
        promise.finish();
    }
    void fail(const QString &message)
    {
        auto &promise = *requests.back().promise;
        promise.setException(std::make_exception_ptr(ZaveloError(message)));
        promise.finish();
    }

private:
    class Assistant : public WritingAssistant {
    public:
        explicit Assistant(ScriptedWritingAssistant &script) : m_script(script) {}
        QFuture<QString> organize(const QString &text) override { return request("organize", text); }
        QFuture<QString> polish(const QString &text) override { return request("polish", text); }
        QFuture<QString> expand(const QString &text) override { return request("expand", text); }
        QFuture<QString> summarize(const QString &text) override { return request("summarize", text); }
        QFuture<QString> translate(const QString &text) override { return request("translate", text); }
        QFuture<QString> greeting(const QString &dateInfo) override { return request("greeting", dateInfo); }

    private:
        QFuture<QString> request(const char *operation, const QString &text)
        {
            auto promise = std::make_shared<QPromise<QString>>();
            promise->start();
            m_script.requests.push_back({QString::fromLatin1(operation), text, promise});
            return promise->future();
        }
        ScriptedWritingAssistant &m_script;
    };
};

// A composer over the fixture's view model, with a scripted assistant, a fake recorder, a
// scheduler the test moves and a clock that reads the fixture's day. Its background work
// (counts, tag suggestions, the draft's restore) waits in the view model's `background`
// until settle() or settleComposer() runs it.
class ComposerTest : public DayViewModelTest {
protected:
    ManualScheduler timers;
    ScriptedWritingAssistant assistant;
    FakeRecordingController *recorder = nullptr;
    std::unique_ptr<ComposerModel> composer;

    void SetUp() override
    {
        AIConfig ai;
        ai.apiKey = QStringLiteral("key");
        model->setAiConfig(ai);
        composer = makeComposer(seams());
    }

    ComposerSeams seams()
    {
        ComposerSeams result;
        result.writingAssistant = assistant.factory();
        result.recordingController = [this](QObject *parent) {
            recorder = new FakeRecordingController(parent);
            return recorder;
        };
        return result;
    }

    std::unique_ptr<ComposerModel> makeComposer(ComposerSeams composerSeams)
    {
        return std::make_unique<ComposerModel>(*model, std::move(composerSeams), timers.scheduler(), clock.clock(),
                                               background.get());
    }

    // Types the text character by character, `gap` apart.
    void type(const QString &text, std::chrono::milliseconds gap = 0ms)
    {
        for (const QChar c : text) {
            composer->setInputText(composer->inputText() + c);
            timers.advance(gap);
        }
    }

    // Lets the view model's jobs, the drafts' line and the composer's continuations run,
    // sends waiting behind one another included (each waits for the draft naming it).
    void settleComposer()
    {
        for (int i = 0; i < 3 || (composer && composer->isSubmitting() && i < 30); ++i) {
            flushDrafts();
            QCoreApplication::processEvents();
            settle();
            QCoreApplication::processEvents();
        }
    }

    // The card's edit in the composer, with the memo's file read and the memo put in.
    bool editInComposer(const Memo &memo, const QDate &day)
    {
        const bool taken = composer->beginInputMemoEditing(memo, day);
        settleComposer();
        return taken;
    }

    // A new memo whose pending file is gone fails: `sent` comes back and waits beside
    // `typedSince`, which the composer holds.
    void newMemoFailsBesideTyping(const QString &sent, const QString &typedSince)
    {
        composer->adoptAttachment({QStringLiteral("gone.png"), QStringLiteral("gone.png")});
        composer->setInputText(sent);
        composer->submitMemo();
        composer->setInputText(typedSince);
        settleComposer();
    }

    // The edit of `memo` of `day` sent as `edited` while the memo changes elsewhere, then a new
    // memo whose pending file is gone sent as `created`: the edit comes back into the
    // composer, the new memo waits beside it.
    void editAndNewMemoComeBack(const Memo &memo, const QDate &day, const QString &edited, const QString &created)
    {
        ASSERT_TRUE(editInComposer(memo, day));
        composer->setInputText(edited);
        composer->submitMemo();
        composer->adoptAttachment({QStringLiteral("gone.png"), QStringLiteral("gone.png")});
        composer->setInputText(created);
        composer->submitMemo();
        Memo outside = memo;
        outside.body = QStringLiteral("changed elsewhere");
        put(day, outside);
        settleComposer();
        ASSERT_TRUE(composer->holdsReturnedSend());
        ASSERT_EQ(composer->heldSends().size(), 1);
    }

    // Waits until every draft save queued so far has reached the disk.
    void flushDrafts() const
    {
        DraftWriteQueue::shared().run(paths.rootPath(), [] {});
    }

    std::optional<DraftStore::QuickInputDraft> draftOnDisk() const
    {
        flushDrafts();
        return model->draftStore().loadQuickInputDraft();
    }

    // A file stored in the day's folder as if imported there.
    QString attachment(const QDate &day, const QString &name) const
    {
        root.write(StorageTestKit::dayRelative(day, name), QByteArray("bytes"));
        return name;
    }
};
