#include "Core/Extensions/DecodingError.h"
#include "Core/Storage/Backup/BackupManifest.h"
#include "BackupFixtures.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTimeZone>
#include <gtest/gtest.h>

TEST(BackupManifestTest, WritesTenSortedKeysWithAWholeSecondUtcDateAndReadsThemBack)
{
    const QDateTime createdAt(QDate(2024, 3, 5), QTime(17, 30, 15, 250), QTimeZone(8 * 3600));
    const BackupManifest manifest =
        BackupManifest::make(BackupArchiveKind::automatic, createdAt, QStringLiteral("/home/a/ZaveloData"), false);

    const QByteArray json = manifest.toJson();
    const QJsonObject object = QJsonDocument::fromJson(json).object();
    EXPECT_EQ(object.keys(), (QStringList{"appName", "appVersion", "archiveKind", "buildNumber", "createdAt",
                                          "includesVersions", "restoreNote", "rootStyle", "schemaVersion",
                                          "sourcePath"}));
    // The text order matters to people reading the file, not only the key set.
    EXPECT_LT(json.indexOf("\"appName\""), json.indexOf("\"archiveKind\""));
    EXPECT_LT(json.indexOf("\"schemaVersion\""), json.indexOf("\"sourcePath\""));
    EXPECT_EQ(object.value("createdAt").toString(), "2024-03-05T09:30:15Z");
    EXPECT_EQ(object.value("appName").toString(), "Zavelo");
    EXPECT_EQ(object.value("schemaVersion").toInt(), 1);
    EXPECT_EQ(object.value("archiveKind").toString(), "automatic");
    EXPECT_EQ(object.value("rootStyle").toString(), "contents");
    EXPECT_FALSE(object.value("includesVersions").toBool(true));
    EXPECT_EQ(object.value("restoreNote").toString(),
              "Unzip into a Zavelo data directory. Zavelo can identify this archive by ZaveloBackupManifest.json.");

    EXPECT_EQ(BackupManifest::fromJson(json), manifest);
    EXPECT_TRUE(manifest.isRestorable());
}

TEST(BackupManifestTest, ArchiveKindsKeepTheirRawValuesAndFileNameSuffixes)
{
    const struct {
        BackupArchiveKind kind;
        QString rawValue;
        QString suffix;
    } cases[] = {
        {BackupArchiveKind::automatic, "automatic", "auto"}, {BackupArchiveKind::nas, "nas", "nas"},
        {BackupArchiveKind::aliyun, "aliyun", "aliyun"},     {BackupArchiveKind::drive115, "drive115", "115"},
        {BackupArchiveKind::manual, "manual", "manual"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(BackupArchiveKinds::rawValue(c.kind), c.rawValue);
        EXPECT_EQ(BackupArchiveKinds::fileNameSuffix(c.kind), c.suffix);
        EXPECT_EQ(BackupArchiveKinds::fromRawValue(c.rawValue), c.kind);
    }
    EXPECT_FALSE(BackupArchiveKinds::fromRawValue("auto"));
    EXPECT_FALSE(BackupArchiveKinds::fromRawValue("Automatic"));
}

TEST(BackupManifestTest, ReadingRefusesMissingOrMalformedKeysAndIgnoresExtraOnes)
{
    const struct {
        const char *what;
        QMap<QString, QVariant> changes;
    } refused[] = {
        {"missing key", {{"restoreNote", QVariant()}}},
        {"fractional seconds", {{"createdAt", "2024-03-05T09:30:15.250Z"}}},
        {"date without zone", {{"createdAt", "2024-03-05T09:30:15"}}},
        {"unknown kind", {{"archiveKind", "weekly"}}},
        {"version as text", {{"schemaVersion", "1"}}},
        {"fractional version", {{"schemaVersion", 1.5}}},
        {"flag as text", {{"includesVersions", "false"}}},
        {"name as number", {{"appName", 7}}},
    };
    for (const auto &c : refused)
        EXPECT_THROW(BackupManifest::fromJson(BackupFixtures::manifestJson(c.changes)), DecodingError) << c.what;
    EXPECT_THROW(BackupManifest::fromJson("[1, 2]"), DecodingError);
    EXPECT_THROW(BackupManifest::fromJson("{\"appName\": "), DecodingError);

    const BackupManifest withExtraKey =
        BackupManifest::fromJson(BackupFixtures::manifestJson({{"comment", "kept by hand"}}));
    EXPECT_EQ(withExtraKey.appName, "Zavelo");
    const BackupManifest withOffset =
        BackupManifest::fromJson(BackupFixtures::manifestJson({{"createdAt", "2024-03-05T17:30:00+08:00"}}));
    EXPECT_EQ(withOffset.createdAt, QDateTime(QDate(2024, 3, 5), QTime(9, 30), Qt::UTC));
}

TEST(BackupManifestTest, OnlyOurIdentityFormatAndLayoutAreRestorable)
{
    const struct {
        QMap<QString, QVariant> changes;
        bool restorable;
    } cases[] = {
        {{}, true},
        {{{"archiveKind", "nas"}, {"includesVersions", true}, {"appVersion", "9"}}, true},
        {{{"appName", "zavelo"}}, false},
        {{{"schemaVersion", 2}}, false},
        {{{"rootStyle", "folder"}}, false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(BackupManifest::fromJson(BackupFixtures::manifestJson(c.changes)).isRestorable(), c.restorable)
            << QJsonDocument(QJsonObject::fromVariantMap(c.changes)).toJson().toStdString();
}

// The restore confirmation names the build an archive came from: the application writes its
// build number, and a number written as a JSON number reads as well as one written as text.
TEST(BackupManifestTest, TheBuildNumberIsWrittenAndReadAsTextOrAWholeNumber)
{
    const BackupManifest made = BackupManifest::make(BackupArchiveKind::automatic, QDateTime::currentDateTime(),
                                                     QStringLiteral("/home/a/ZaveloData"), false, QStringLiteral("57"));
    EXPECT_EQ(QJsonDocument::fromJson(made.toJson()).object().value("buildNumber").toString(), "57");
    EXPECT_EQ(BackupManifest::fromJson(made.toJson()).buildNumber, "57");

    EXPECT_EQ(BackupManifest::fromJson(BackupFixtures::manifestJson({{"buildNumber", "12"}})).buildNumber, "12");
    EXPECT_EQ(BackupManifest::fromJson(BackupFixtures::manifestJson({{"buildNumber", 12}})).buildNumber, "12");
    EXPECT_EQ(BackupManifest::fromJson(BackupFixtures::manifestJson({{"buildNumber", ""}})).buildNumber, "");
    for (const QVariant &wrong : {QVariant(12.5), QVariant(true)})
        EXPECT_THROW(BackupManifest::fromJson(BackupFixtures::manifestJson({{"buildNumber", wrong}})), DecodingError)
            << wrong.toString().toStdString();
}
