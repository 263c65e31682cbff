#pragma once

#include "Core/Concurrency/Background.h"
#include "Core/Storage/DataWriteCoordinator.h"
#include "Editor/ViewModel/DayViewModel.h"
#include "Editor/ViewModel/ManualExecutor.h"
#include "support/QtTestPrinters.h"
#include "support/StorageTestKit.h"

#include <QCoreApplication>
#include <QFuture>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

// A view model on a fresh data root whose background and save-queue jobs wait until the
// test releases them, with a clock the test sets.
class DayViewModelTest : public ::testing::Test {
public:
    static inline const QDate today{2025, 3, 14};

    TempRoot root;
    DiskPaths paths{root.path()};
    StorageTestKit::ManualClock clock{QDateTime(today, QTime(10, 0))};
    SearchIndex index{paths};
    std::shared_ptr<ManualExecutor> background = std::make_shared<ManualExecutor>();
    std::shared_ptr<ManualExecutor> saveQueue = std::make_shared<ManualExecutor>();
    DayStore dayStore{paths, clock.clock()};
    std::unique_ptr<DayViewModel> model = makeModel(&index);

    // Work that views over the model started on the worker pool may still read the index,
    // the store or the root: it ends before they go.
    ~DayViewModelTest() override { Background::waitForDone(); }

    std::unique_ptr<DayViewModel> makeModel(SearchIndex *searchIndex)
    {
        return std::make_unique<DayViewModel>(dayStore, searchIndex,
                                              DayViewModel::Environment{background, saveQueue, clock.clock()});
    }

    // Releases every held job and delivers every result to the main thread, until nothing
    // is left to run.
    void settle()
    {
        do {
            QCoreApplication::processEvents();
            saveQueue->runAll();
            background->runAll();
            QCoreApplication::processEvents();
        } while (saveQueue->pending() > 0 || background->pending() > 0);
    }

    // A memo file put on disk directly, as the application would have written it.
    Memo put(const QDate &day, int seqNumber, const QString &body, const QString &time = QStringLiteral("09:30"))
    {
        Memo memo = StorageTestKit::memo(seqNumber, body);
        memo.time = time;
        StorageTestKit::put(root, day, memo);
        return memo;
    }
    Memo put(const QDate &day, Memo memo)
    {
        StorageTestKit::put(root, day, memo);
        return memo;
    }

    // The memo of that number in the all-memos timeline as the model shows it.
    Memo shown(int seqNumber) const
    {
        for (const MemoEntry &entry : model->allMemos()) {
            if (entry.memo->seqNumber == seqNumber)
                return entry.memo;
        }
        ADD_FAILURE() << "memo " << seqNumber << " is not in the timeline";
        return {};
    }

    std::optional<Memo> onDisk(const QDate &day, int seqNumber) const
    {
        return dayStore.memoStore().read(day, seqNumber);
    }

    static QStringList bodies(const QList<MemoEntry> &entries)
    {
        QStringList result;
        for (const MemoEntry &entry : entries)
            result.append(entry.memo->body);
        return result;
    }
    static QStringList bodies(const QList<Memo> &memos)
    {
        QStringList result;
        for (const Memo &memo : memos)
            result.append(memo.body);
        return result;
    }

    DataWriteCoordinator &writes() const { return DataWriteCoordinator::shared(paths.rootPath()); }

    // The error a finished future carries, as text; empty when it succeeded.
    template <typename T>
    static QString failureOf(QFuture<T> future)
    {
        try {
            future.waitForFinished();
        } catch (...) {
            return ZaveloError::describe(std::current_exception());
        }
        return {};
    }
};
