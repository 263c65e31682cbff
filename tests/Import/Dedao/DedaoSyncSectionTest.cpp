/*
 * Checks the sync card's widgets as credentials are typed and as a sync starts, reports progress
 * and ends. The card reads and writes its credentials through a binding to the fixture's config,
 * and its sync routine only hands back a future. A test clicks the button, may call
 * reportProgress, and then calls settle to finish that future and let the card show the outcome.
 */
#include "Import/Dedao/Views/DedaoSyncSection.h"
#include "DesignSystem/DSTheme.h"
#include "support/PrivateUserDefaults.h"

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPromise>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// The card over a record held here and a sync routine the test settles by hand. With
// ZAVELO_DEDAO_SCREENSHOTS set to a folder, pictures are saved there.
class DedaoSyncSectionTest : public ::testing::Test {
protected:
    DedaoSyncSectionTest()
    {
        usePrivateUserDefaults();
        card = std::make_unique<DedaoSyncSection>(
            DedaoSyncSection::Binding{[this] { return config; }, [this](const DedaoConfig &value) { config = value; }},
            [this](DedaoSyncSection::ProgressHandler progress) {
                ++syncCalls;
                reportProgress = std::move(progress);
                // A new promise for each sync, since a finished one cannot be used again. Before
                // the first click pending is null, so settle may only follow a started sync.
                pending = std::make_shared<QPromise<std::optional<QString>>>();
                pending->start();
                return pending->future();
            },
            [this] { ++configChanges; });
        card->resize(560, 260);
        card->show();
    }
    ~DedaoSyncSectionTest() override { DS::Theme::store(DS::Theme::morning); }

    void settle(std::optional<QString> outcome)
    {
        // The result has to be added before finish, as a finished promise takes no more. The
        // events processed afterwards let the card react to the end of the future.
        pending->addResult(outcome);
        pending->finish();
        QCoreApplication::processEvents();
    }
    void save(const QString &name)
    {
        QCoreApplication::processEvents(); // lets the layout follow the texts just set
        const QString folder = qEnvironmentVariable("ZAVELO_DEDAO_SCREENSHOTS");
        // While a result box is open the picture shows the box, otherwise the card. The cast gives
        // both branches of the conditional one type.
        QWidget *shown = card->resultBox() ? static_cast<QWidget *>(card->resultBox()) : card.get();
        const QImage image = shown->grab().toImage();
        ASSERT_FALSE(image.isNull());
        if (!folder.isEmpty()) {
            ASSERT_TRUE(image.save(QDir(folder).filePath(name)));
        }
    }

    DedaoConfig config;
    int configChanges = 0;
    int syncCalls = 0;
    DedaoSyncSection::ProgressHandler reportProgress;
    std::shared_ptr<QPromise<std::optional<QString>>> pending;
    std::unique_ptr<DedaoSyncSection> card;
};

TEST_F(DedaoSyncSectionTest, TheButtonWaitsForBothCredentialsAndEveryEditIsReported)
{
    EXPECT_EQ(configChanges, 0) << "showing the card reports nothing";
    EXPECT_FALSE(card->syncButton()->isEnabled());
    EXPECT_FALSE(card->hintLabel()->isHidden());
    EXPECT_EQ(card->apiKeyField()->echoMode(), QLineEdit::Password);
    EXPECT_EQ(card->apiKeyField()->placeholderText(), QStringLiteral("gk_live_xxxx"));

    // One blank plus the two keys of k1 make three edits, which is the count of change reports
    // expected below.
    QTest::keyClicks(card->clientIdField(), QStringLiteral(" "));
    EXPECT_FALSE(card->syncButton()->isEnabled());
    QTest::keyClicks(card->apiKeyField(), QStringLiteral("k1"));
    EXPECT_TRUE(card->syncButton()->isEnabled()) << "a client id of blanks counts as filled";
    EXPECT_TRUE(card->hintLabel()->isHidden());
    EXPECT_EQ(configChanges, 3);
    EXPECT_EQ(config, (DedaoConfig{QStringLiteral(" "), QStringLiteral("k1")}));
}

TEST_F(DedaoSyncSectionTest, ASyncShowsBackupAtOnceThenProgressThenItsOutcome)
{
    config = DedaoConfig{QStringLiteral("cli"), QStringLiteral("key")};
    card->reloadFromBinding();
    for (const DS::Theme theme : DS::Theme::allCases()) {
        DS::Theme::store(theme);
        card->update();
        const QString suffix = QLatin1Char('-') + theme.rawValue() + QStringLiteral(".png");
        // Assigning config directly goes past the card, so its fields follow only after
        // reloadFromBinding.
        config = DedaoConfig();
        card->reloadFromBinding();
        save(QStringLiteral("dedao-sync-card-incomplete") + suffix);
        config = DedaoConfig{QStringLiteral("cli"), QStringLiteral("key")};
        card->reloadFromBinding();
        QTest::mouseClick(card->syncButton(), Qt::LeftButton);
        ASSERT_TRUE(card->isSyncing());
        // Nothing has called reportProgress yet, so this text comes from the card itself.
        EXPECT_EQ(card->progressLabel()->text(), QStringLiteral("正在备份本地数据…"));
        EXPECT_FALSE(card->clientIdField()->isEnabled());
        EXPECT_FALSE(card->syncButton()->isEnabled());
        // The handler is called on the test's own thread, and the label must show the new text
        // without any events being processed in between.
        reportProgress(QStringLiteral("已拉取 25/120 条，新增 3 条…"));
        EXPECT_EQ(card->progressLabel()->text(), QStringLiteral("已拉取 25/120 条，新增 3 条…"));
        save(QStringLiteral("dedao-sync-card-syncing") + suffix);

        settle(QStringLiteral("❌ 同步失败：接口返回 HTTP 500"));
        EXPECT_FALSE(card->isSyncing());
        EXPECT_TRUE(card->progressLabel()->isHidden());
        ASSERT_TRUE(card->resultBox());
        // The title is the box's bold first line: many window managers show no window title.
        EXPECT_EQ(card->resultBox()->text(), QStringLiteral("同步结果"));
        EXPECT_EQ(card->resultBox()->informativeText(), QStringLiteral("❌ 同步失败：接口返回 HTTP 500"));
        EXPECT_EQ(card->resultBox()->icon(), QMessageBox::NoIcon);
        save(QStringLiteral("dedao-sync-card-outcome") + suffix);
        // Closing the box lets the next round start from the bare card; otherwise save would grab
        // the old box instead of the card.
        card->resultBox()->buttons().first()->click();
        QCoreApplication::processEvents();
    }

    // A cancelled sync returns none: the card goes idle without a box.
    QTest::mouseClick(card->syncButton(), Qt::LeftButton);
    // An outcome of none is not the same as an empty text: it stands for no message at all, so no
    // box may appear.
    settle(std::nullopt);
    EXPECT_FALSE(card->isSyncing());
    EXPECT_FALSE(card->resultBox());
    // One sync per theme plus the cancelled one: three means that allCases holds two themes, and a
    // further theme would raise this number.
    EXPECT_EQ(syncCalls, 3);
}

} // namespace
