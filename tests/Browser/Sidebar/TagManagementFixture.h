#pragma once

#include "Browser/Sidebar/TagManagementController.h"
#include "Core/Storage/TagConfigStore.h"
#include "support/DayViewModelFixture.h"
#include "support/Utf8Text.h"

using Utf8Text::l;
using Utf8Text::s;

// A controller over a fresh root whose storage calls and counts wait until the test runs
// them, with the sidebar's pins, selection and reloads kept here. `log` records, in order,
// the tag reloads, all-memos loads, trash loads and selections the controller caused.
class TagManagementTest : public DayViewModelTest {
public:
    TagConfigStore tagConfig{ConfigStore(paths)};
    std::shared_ptr<ManualExecutor> worker = std::make_shared<ManualExecutor>();
    ManualExecutor counter;
    QStringList pins;
    std::optional<QString> selected;
    QStringList log;
    std::function<void()> backup = [] {};
    std::unique_ptr<TagManagementController> controller = makeController(worker);

    TagManagementTest()
    {
        QObject::connect(model.get(), &DayViewModel::timelineModeChanged, model.get(), [this] {
            if (model->timelineMode() == DayViewModel::TimelineMode::all)
                log.append(QStringLiteral("all memos"));
        });
        QObject::connect(model.get(), &DayViewModel::isLoadingTrashChanged, model.get(), [this] {
            if (model->isLoadingTrash())
                log.append(QStringLiteral("trash"));
        });
    }

    std::unique_ptr<TagManagementController> makeController(std::shared_ptr<SerialExecutor> serial)
    {
        TagManagementController::Services services;
        services.viewModel = model.get();
        services.tagConfig = &tagConfig;
        services.backupBeforeTrashing = [this] { backup(); };
        services.worker = std::move(serial);
        services.counter = &counter;
        TagManagementController::Host host;
        host.pinnedTags = [this] { return pins; };
        host.setPinnedTags = [this](const QStringList &tags) { pins = tags; };
        host.selectedTag = [this] { return selected; };
        host.setSelectedTag = [this](const std::optional<QString> &tag) {
            selected = tag;
            log.append(QStringLiteral("select:") + tag.value_or(QString()));
        };
        host.reloadTags = [this] { log.append(QStringLiteral("reload")); };
        return std::make_unique<TagManagementController>(std::move(services), std::move(host));
    }

    Memo putTagged(const QDate &day, int seq, const QStringList &tags, const QString &body = QStringLiteral("x"))
    {
        Memo memo = StorageTestKit::memo(seq, body);
        memo.tags = tags;
        return put(day, memo);
    }

    // Runs the storage calls, then every step that follows on the main thread.
    void finishOperations()
    {
        worker->runAll();
        settle();
    }

    QStringList tagsOnDisk(int seq) const { return onDisk(StorageTestKit::day1, seq)->tags; }
    qsizetype trashed() const { return dayStore.listTrash().size(); }
};

