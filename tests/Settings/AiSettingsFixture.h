#pragma once

#include "Settings/SettingsModel.h"
#include "Settings/SettingsSaveScheduler.h"
#include "support/ManualScheduler.h"

#include <QFuture>
#include <QPromise>
#include <gtest/gtest.h>
#include <memory>

// A settings model over the test's own configuration with the debounced save counted on a
// manual clock, and connection tests the test settles by hand.
class AiSettingsFixture : public ::testing::Test {
protected:
    AiSettingsFixture() { settings = std::make_unique<SettingsModel>(services()); }

    // The configuration of the test, saved through the counted scheduler.
    SettingsModel::Services services()
    {
        SettingsModel::Services services;
        services.configuration = [this] { return stored; };
        services.setConfiguration = [this](const AppConfiguration &configuration) {
            stored = configuration;
            settings->configurationChanged();
        };
        services.saves = &saver;
        services.isInstalling = [] { return false; };
        services.refreshAvailableUpdate = [] {};
        return services;
    }

    // Each call hands out a future the test finishes through `pending`.
    std::function<QFuture<QString>(const AIConfig &)> heldTest()
    {
        return [this](const AIConfig &config) {
            sent.append(config);
            auto promise = std::make_shared<QPromise<QString>>();
            promise->start();
            pending.append(promise);
            return promise->future();
        };
    }
    void answer(int index, const QString &reply)
    {
        pending[index]->addResult(reply);
        pending[index]->finish();
    }
    template <typename Error>
    void fail(int index, const Error &error)
    {
        pending[index]->setException(std::make_exception_ptr(error));
        pending[index]->finish();
    }

    ManualScheduler clock;
    AppConfiguration stored;
    int saves = 0;
    SettingsSaveScheduler saver{[this] { ++saves; }, clock.scheduler()};
    std::unique_ptr<SettingsModel> settings;
    QList<AIConfig> sent;
    QList<std::shared_ptr<QPromise<QString>>> pending;
};
