/*
 * Gives import tests services whose work pauses until the test releases it. Previews are jobs on a
 * held executor, so runPreviews() both executes them and delivers their outcomes; the other
 * operations return futures of started promises, which settle() completes. The lambdas record
 * their arguments in the fixture and keep the newest promise there, so a service must have been
 * called before its promise can be settled. openInSheet() places the import page in a real
 * settings sheet backed by the fixture's configuration and save counter.
 */
#pragma once

#include "Core/Extensions/UserDefaults.h"
#include "Import/FlomoImportError.h"
#include "Import/NotesSyncFolder.h"
#include "Settings/ImportRunModel.h"
#include "Settings/ImportSettingsModel.h"
#include "Settings/ImportTab.h"
#include "Settings/SettingsModel.h"
#include "Settings/SettingsSaveScheduler.h"
#include "Settings/SettingsSheet.h"
#include "support/HeldExecutor.h"
#include "support/ManualScheduler.h"
#include "support/PrivateUserDefaults.h"

#include <QCoreApplication>
#include <QList>
#include <QPromise>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

// The import tab's services, every one held until the test settles it: previews wait on a
// held executor, imports, removal, counts and undos are futures the test finishes.
class ImportTabFixture : public ::testing::Test {
protected:
    template <typename T>
    using Held = std::shared_ptr<QPromise<T>>;

    ImportTabFixture()
    {
        // Comes before the removal so that the key is cleared in the defaults this test will use.
        // The destructor works in the reverse order for the same reason.
        usePrivateUserDefaults();
        UserDefaults::standard()->remove(NotesSyncFolder::defaultsKey);
    }
    ~ImportTabFixture() override
    {
        UserDefaults::standard()->remove(NotesSyncFolder::defaultsKey);
        usePrivateUserDefaults();
    }

    template <typename T>
    static Held<T> held()
    {
        auto promise = std::make_shared<QPromise<T>>();
        promise->start();
        return promise;
    }
    // T is deduced from both arguments and they must agree, so a text has to be passed as a
    // QString, not as a plain literal.
    template <typename T>
    static void settle(const Held<T> &promise, const T &value)
    {
        promise->addResult(value);
        promise->finish();
        // Runs the queue so that an outcome delivered through it has arrived before the caller's
        // next assertion.
        QCoreApplication::processEvents();
    }
    // Runs the held previews and delivers their outcomes.
    void runPreviews()
    {
        previews.runAll();
        QCoreApplication::processEvents();
    }

    ImportRunModel::Services runServices()
    {
        ImportRunModel::Services services;
        // Runs as a job on the executor, so the path is recorded when the preview is released, not
        // when it is requested. The failure flag is read then too and can be set up to that
        // moment.
        services.previewFlomo = [this](const QString &path) {
            previewedPaths.append(path);
            if (flomoPreviewFails)
                throw FlomoImportError::noMemos();
            return summary;
        };
        services.previewNotes = [this](const QString &folder) {
            previewedFolders.append(folder);
            return summary;
        };
        services.importFlomo = [this](const QString &path) {
            importedPaths.append(path);
            flomoImport = held<QString>();
            return flomoImport->future();
        };
        services.importNotes = [this](ImportRunModel::Progress progress) {
            // Kept past the call so that the test can send progress texts whenever it likes, even
            // after the model is destroyed.
            notesProgress = std::move(progress);
            notesImport = held<QString>();
            return notesImport->future();
        };
        services.clearImportedNotes = [this] {
            clearing = held<QString>();
            return clearing->future();
        };
        // A plain pointer to a fixture member: a model using these services must not outlive the
        // fixture.
        services.executor = &previews;
        return services;
    }

    ImportSettingsModel::Services undoServices()
    {
        auto counting = [this] {
            count = held<int>();
            return count->future();
        };
        auto undoing = [this] {
            undo = held<ImportUndoManager::Outcome>();
            return undo->future();
        };
        return {counting, undoing, counting, undoing};
    }

    // A sheet holding only the import page, shown on that page, over the fixture's records.
    ImportTab *openInSheet(const ImportTab::Services &services)
    {
        SettingsModel::Services settings;
        settings.configuration = [this] { return stored; };
        settings.setConfiguration = [this](const AppConfiguration &configuration) {
            // Stored before the notification, so a model that rereads the configuration in
            // response gets the new value. The sheet must already exist when this is called.
            stored = configuration;
            sheet->model().configurationChanged();
        };
        settings.saves = &saver;
        settings.isInstalling = [] { return false; };
        settings.refreshAvailableUpdate = [] {};
        sheet = std::make_unique<SettingsSheet>(
            new SettingsModel(settings),
            QHash<SettingsTab, SettingsSheet::PageFactory>{{SettingsTab::importData, ImportTab::sheetPage(services)}});
        sheet->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(sheet.get()));
        sheet->model().selectTab(SettingsTab::importData);
        // Null if the page is not an ImportTab, so callers should check the pointer before using
        // it.
        return qobject_cast<ImportTab *>(sheet->page(SettingsTab::importData));
    }

    HeldExecutor previews;
    // Both preview services return this same value, whatever path or folder they were given.
    ImportPreviewSummary summary{QStringLiteral("flomo.zip"), 2, 2, 0, 1, QStringLiteral("2024-03-01")};
    bool flomoPreviewFails = false;
    QStringList previewedPaths;
    QStringList previewedFolders;
    QStringList importedPaths;
    ImportRunModel::Progress notesProgress;
    Held<QString> flomoImport;
    Held<QString> notesImport;
    Held<QString> clearing;
    Held<int> count;
    Held<ImportUndoManager::Outcome> undo;
    ManualScheduler clock;
    AppConfiguration stored;
    int saves = 0;
    // Counts saves instead of writing anything. It must be declared after clock, because members
    // are initialised in order and it takes its scheduler from there.
    SettingsSaveScheduler saver{[this] { ++saves; }, clock.scheduler()};
    // Declared last and so destroyed first, while the saver, the configuration and the executor
    // that its pages may refer to still exist.
    std::unique_ptr<SettingsSheet> sheet;
};
