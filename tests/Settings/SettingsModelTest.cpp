/*
 * Checks when the settings model saves, closes or refuses to close, on a clock that the test moves
 * by hand. The rig plays the application: edit() stores a configuration and then notifies the
 * model, which asks the shared scheduler for a save, and that save merely raises a counter. The
 * pending save lives in the scheduler and not in the model, so it can be flushed or come due after
 * the model has been destroyed.
 */
#include "Settings/SettingsModel.h"
#include "Settings/SettingsSaveScheduler.h"
#include "support/ManualScheduler.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

// The application's configuration as the sheet sees it, with the save counted.
struct SettingsModelRig {
    // Declaration order matters: saver takes its scheduler from clock, and model keeps a pointer
    // to saver, so each must be built after what it uses and destroyed before it.
    ManualScheduler clock;
    AppConfiguration stored;
    int saves = 0;
    bool installing = false;
    int refreshes = 0;
    SettingsSaveScheduler saver{[this] { ++saves; }, clock.scheduler()};
    std::unique_ptr<SettingsModel> model;

    explicit SettingsModelRig(AppConfiguration initial = {}) : stored(std::move(initial))
    {
        SettingsModel::Services services;
        services.configuration = [this] { return stored; };
        // A change made by the model takes the same path as one from outside and comes back to it
        // as configurationChanged().
        services.setConfiguration = [this](const AppConfiguration &configuration) { edit(configuration); };
        services.saves = &saver;
        services.isInstalling = [this] { return installing; };
        services.refreshAvailableUpdate = [this] { ++refreshes; };
        model = std::make_unique<SettingsModel>(std::move(services));
    }

    void edit(const AppConfiguration &configuration)
    {
        // Stored before the notification, so that a model reading the configuration in response
        // gets the new value.
        stored = configuration;
        model->configurationChanged();
    }
    void editBodySize(double size)
    {
        AppConfiguration next = stored;
        next.displayConfig.bodyFontSize = size;
        edit(next);
    }
};

} // namespace

TEST(SettingsModelTest, ChangesInARowSaveOnceHalfASecondAfterTheLast)
{
    SettingsModelRig rig;
    // The edits fall at 0, 200 and 400 ms, which puts the save at 900 ms. Advancing 499 ms reaches
    // 899 with nothing saved, and one more millisecond triggers the single save.
    rig.editBodySize(15);
    rig.clock.advance(200ms);
    rig.editBodySize(16);
    rig.clock.advance(200ms);
    rig.editBodySize(17);
    rig.clock.advance(499ms);
    EXPECT_EQ(rig.saves, 0);
    rig.clock.advance(1ms);
    EXPECT_EQ(rig.saves, 1);
    rig.clock.advance(5s);
    EXPECT_EQ(rig.saves, 1);
}

TEST(SettingsModelTest, DoneSavesOnceAtOnceAndTheCancelledTimerNeverSavesAgain)
{
    SettingsModelRig rig;
    int dismissed = 0;
    QObject::connect(rig.model.get(), &SettingsModel::dismissRequested, rig.model.get(), [&] { ++dismissed; });
    rig.editBodySize(15);
    rig.clock.advance(100ms);
    // Saves right away at 100 ms and drops the timer that was due at 500 ms, so the five seconds
    // that follow add nothing.
    rig.model->done();
    EXPECT_EQ(rig.saves, 1);
    EXPECT_EQ(dismissed, 1);
    rig.clock.advance(5s);
    EXPECT_EQ(rig.saves, 1);
}

TEST(SettingsModelTest, OpeningSavesOnlyWhenTheVoiceWasNormalised)
{
    struct Case {
        QString voice;
        QString expected;
        int saves;
    };
    // An empty voice and one with a trailing blank are both changed to the expected id, at the
    // cost of one save; the two ids that are already in form stay and cost none.
    const QList<Case> cases{
        {QString(), QStringLiteral("zh_female_xiaohe_uranus_bigtts"), 1},
        {QStringLiteral("zh_female_xiaohe_uranus_bigtts "), QStringLiteral("zh_female_xiaohe_uranus_bigtts"), 1},
        {QStringLiteral("zh_male_shaonianzixin_uranus_bigtts"), QStringLiteral("zh_male_shaonianzixin_uranus_bigtts"), 0},
        {QStringLiteral("zh_female_xiaohe_uranus_bigtts"), QStringLiteral("zh_female_xiaohe_uranus_bigtts"), 0},
    };
    for (const Case &c : cases) {
        AppConfiguration initial;
        initial.ttsConfig.voiceType = c.voice;
        // A second field in the same section, set to show that normalising the voice leaves its
        // neighbours alone.
        initial.ttsConfig.speedRatio = 1.25;
        SettingsModelRig rig(initial);
        rig.model->appeared();
        rig.clock.advance(1s);
        EXPECT_EQ(rig.stored.ttsConfig.voiceType, c.expected) << c.voice.toStdString();
        EXPECT_EQ(rig.stored.ttsConfig.speedRatio, 1.25);
        EXPECT_EQ(rig.saves, c.saves) << c.voice.toStdString();
        EXPECT_EQ(rig.refreshes, 1);
    }
}

TEST(SettingsModelTest, ANotesServiceChangeAloneSchedulesNothingButItsCardDoes)
{
    SettingsModelRig rig;
    AppConfiguration next = rig.stored;
    next.dedaoConfig.apiKey = QStringLiteral("key");
    rig.edit(next);
    rig.clock.advance(1s);
    EXPECT_EQ(rig.saves, 0);
    // The configuration change by itself is passed over for this section, so the 500 ms begin with
    // this call and not with the edit.
    rig.model->dedaoConfigEdited();
    rig.clock.advance(500ms);
    EXPECT_EQ(rig.saves, 1);
}

TEST(SettingsModelTest, RequiresQuitWithASavePendingSavesOnceAndClosesAndFalseDoesNothing)
{
    SettingsModelRig rig;
    int dismissed = 0;
    QObject::connect(rig.model.get(), &SettingsModel::dismissRequested, rig.model.get(), [&] { ++dismissed; });
    rig.editBodySize(15);
    rig.model->updateRequiresQuitChanged(true);
    // A repeated true must neither close the sheet again nor save a second time.
    rig.model->updateRequiresQuitChanged(true);
    rig.clock.advance(1s);
    EXPECT_EQ(rig.saves, 1);
    EXPECT_EQ(dismissed, 1);
    rig.model->updateRequiresQuitChanged(false);
    EXPECT_EQ(dismissed, 1);
}

TEST(SettingsModelTest, DuringARestoreDoneTabsAndDismissalDoNothing)
{
    SettingsModelRig rig;
    int dismissed = 0;
    QObject::connect(rig.model.get(), &SettingsModel::dismissRequested, rig.model.get(), [&] { ++dismissed; });
    rig.model->setRestoring(true);
    rig.model->done();
    rig.model->selectTab(SettingsTab::ai);
    EXPECT_EQ(dismissed, 0);
    EXPECT_EQ(rig.saves, 0);
    EXPECT_EQ(rig.model->selectedTab(), SettingsTab::appearance);
    EXPECT_FALSE(rig.model->canDismiss());

    // A restore and an installation each block dismissal on their own, so they are tried one at a
    // time.
    rig.model->setRestoring(false);
    rig.installing = true;
    EXPECT_FALSE(rig.model->canDismiss());
    rig.installing = false;
    EXPECT_TRUE(rig.model->canDismiss());
}

TEST(SettingsModelTest, APendingSaveRunsWhenTheApplicationQuitsAndAfterTheSheetIsGone)
{
    SettingsModelRig rig;
    rig.saver.flushPending();
    EXPECT_EQ(rig.saves, 0);
    rig.editBodySize(15);
    // Destroying the model neither runs nor drops the pending save; the flush below still finds
    // it.
    rig.model.reset();
    rig.saver.flushPending();
    EXPECT_EQ(rig.saves, 1);
    rig.clock.advance(1s);
    EXPECT_EQ(rig.saves, 1);

    // The same situation without a flush: the timer alone carries the save out after the model is
    // gone.
    SettingsModelRig escaped;
    escaped.editBodySize(15);
    escaped.model.reset();
    escaped.clock.advance(500ms);
    EXPECT_EQ(escaped.saves, 1);
}
