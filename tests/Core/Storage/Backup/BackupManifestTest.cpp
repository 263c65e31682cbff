/*
 * Checks the JSON form of a backup manifest and the two steps by which one is accepted. Manifests
 * are either built with make() and written with toJson(), or start as JSON from
 * BackupFixtures::manifestJson(), which applies a map of changes to a valid base; both then go
 * through fromJson(). Malformed content ends there with a DecodingError, while a well-formed
 * manifest of another application, version or layout is read normally and only isRestorable()
 * turns it down. The tests share no state, so each can run alone.
 */
#include "Core/Extensions/DecodingError.h"
#include "Core/Storage/Backup/BackupManifest.h"
#include "BackupFixtures.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimeZone>
#include <gtest/gtest.h>

TEST(BackupManifestTest, WritesTenSortedKeysWithAWholeSecondUtcDateAndReadsThemBack)
{
    // 17:30:15.250 at eight hours ahead of UTC is 09:30:15.250 UTC, so this one input covers both
    // the zone conversion and the dropped milliseconds in the expected 2024-03-05T09:30:15Z.
    const QDateTime createdAt(QDate(2024, 3, 5), QTime(17, 30, 15, 250), QTimeZone(8 * 3600));
    const BackupManifest manifest =
        BackupManifest::make(BackupArchiveKind::automatic, createdAt, QStringLiteral("/home/a/ZaveloData"), false);

    const QByteArray json = manifest.toJson();
    const QJsonObject object = QJsonDocument::fromJson(json).object();
    // QJsonObject returns its keys sorted whatever the text looked like, so this proves which keys
    // exist but nothing about their order in the bytes.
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
    // The default of true makes a missing or non-boolean value fail here; a plain toBool() would
    // turn it into false and hide it.
    EXPECT_FALSE(object.value("includesVersions").toBool(true));
    EXPECT_EQ(object.value("restoreNote").toString(),
              "Unzip into a Zavelo data directory. Zavelo can identify this archive by ZaveloBackupManifest.json.");

    // The JSON has no fraction of a second, so this equality holds only if the 250 ms are already
    // gone from the manifest or do not count in the comparison.
    EXPECT_EQ(BackupManifest::fromJson(json), manifest);
    EXPECT_TRUE(manifest.isRestorable());
}

TEST(BackupManifestTest, ArchiveKindsKeepTheirRawValuesAndFileNameSuffixes)
{
    // Raw value and suffix differ for two kinds, automatic/auto and drive115/115, so the two
    // functions cannot stand in for each other.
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
    // A suffix is not accepted as a raw value, and matching is case-sensitive. An unknown text
    // gives an empty result here, not an exception.
    EXPECT_FALSE(BackupArchiveKinds::fromRawValue("auto"));
    EXPECT_FALSE(BackupArchiveKinds::fromRawValue("Automatic"));
}

TEST(BackupManifestTest, ReadingRefusesMissingOrMalformedKeysAndIgnoresExtraOnes)
{
    // Each row alters one key of a valid manifest, so the exception can only come from that key.
    // The version 1.5 has to be refused, not cut down to 1.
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
    // Valid JSON that is not an object, then text that breaks off after a key: both end in the
    // same exception type as a bad key, so a caller has one type to catch.
    EXPECT_THROW(BackupManifest::fromJson("[1, 2]"), DecodingError);
    EXPECT_THROW(BackupManifest::fromJson("{\"appName\": "), DecodingError);

    const BackupManifest withExtraKey =
        BackupManifest::fromJson(BackupFixtures::manifestJson({{"comment", "kept by hand"}}));
    EXPECT_EQ(withExtraKey.appName, "Zavelo");
    // The reader takes any stated offset although the writer emits Z: 17:30 at +08:00 equals 09:30
    // UTC. QDateTime compares instants, so the two match whatever zone the result is kept in.
    const BackupManifest withOffset =
        BackupManifest::fromJson(BackupFixtures::manifestJson({{"createdAt", "2024-03-05T17:30:00+08:00"}}));
    EXPECT_EQ(withOffset.createdAt, QDateTime(QDate(2024, 3, 5), QTime(9, 30), Qt::UTC));
}

TEST(BackupManifestTest, OnlyOurIdentityFormatAndLayoutAreRestorable)
{
    // Name, schema version and root style decide; archive kind, version flag and application
    // version do not. The false rows still have to parse, because a DecodingError would fail the
    // test before isRestorable() is asked.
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
    // The rows carry no label, so a failure prints the changed keys as JSON instead.
    for (const auto &c : cases)
        EXPECT_EQ(BackupManifest::fromJson(BackupFixtures::manifestJson(c.changes)).isRestorable(), c.restorable)
            << QJsonDocument(QJsonObject::fromVariantMap(c.changes)).toJson().toStdString();
}

// The restore confirmation names the build an archive came from: the application writes its
// build number as text, and archives of builds that wrote an empty one still read.
TEST(BackupManifestTest, TheBuildNumberIsWrittenAndReadAsText)
{
    const BackupManifest made = BackupManifest::make(BackupArchiveKind::automatic, QDateTime::currentDateTime(),
                                                     QStringLiteral("/home/a/ZaveloData"), false, QStringLiteral("57"));
    EXPECT_EQ(QJsonDocument::fromJson(made.toJson()).object().value("buildNumber").toString(), "57");
    EXPECT_EQ(BackupManifest::fromJson(made.toJson()).buildNumber, "57");

    // As an earlier build of this application wrote it, before it knew its build number.
    const BackupManifest earlier = BackupManifest::fromJson(R"({
    "appName": "Zavelo",
    "appVersion": "4.2.0",
    "archiveKind": "automatic",
    "buildNumber": "",
    "createdAt": "2025-11-02T07:15:00Z",
    "includesVersions": false,
    "restoreNote": "Unzip into a Zavelo data directory. Zavelo can identify this archive by ZaveloBackupManifest.json.",
    "rootStyle": "contents",
    "schemaVersion": 1,
    "sourcePath": "/home/a/ZaveloData"
}
)");
    EXPECT_EQ(earlier.buildNumber, "");
    EXPECT_EQ(earlier.appVersion, "4.2.0");
    EXPECT_TRUE(earlier.isRestorable());
}

// Each key holds one JSON type; a value of any other type fails the reading, even one that
// could be turned into the right type (a build number written as a number).
TEST(BackupManifestTest, AValueOfTheWrongTypeFailsTheReading)
{
    // QJsonValue reports every number as Double, hence that type for schemaVersion. That it must
    // also be a whole number is checked by the 1.5 row of the refusal test above.
    const struct {
        const char *key;
        QJsonValue::Type type;
    } keys[] = {
        {"appName", QJsonValue::String},        {"schemaVersion", QJsonValue::Double},
        {"archiveKind", QJsonValue::String},    {"createdAt", QJsonValue::String},
        {"sourcePath", QJsonValue::String},     {"rootStyle", QJsonValue::String},
        {"includesVersions", QJsonValue::Bool}, {"appVersion", QJsonValue::String},
        {"buildNumber", QJsonValue::String},    {"restoreNote", QJsonValue::String},
    };
    // One value for each of the six JSON types. With ten keys and one matching type per key, 60
    // pairs less 10 leave 50 that must throw.
    const QJsonValue values[] = {
        QJsonValue(QStringLiteral("1")),
        QJsonValue(7),
        QJsonValue(true),
        QJsonValue(QJsonValue::Null),
        QJsonArray{QStringLiteral("1")},
        QJsonObject{{QStringLiteral("value"), 1}},
    };
    for (const auto &key : keys) {
        for (const QJsonValue &value : values) {
            // A matching type is skipped, not expected to succeed: the text "1" has the right type
            // for createdAt but is no date.
            if (value.type() == key.type)
                continue;
            // The object is built afresh for each pair, so exactly one key is wrong at a time;
            // insert() replaces the valid value already there.
            QJsonObject object = QJsonDocument::fromJson(BackupFixtures::manifestJson()).object();
            object.insert(QString::fromLatin1(key.key), value);
            const QByteArray json = QJsonDocument(object).toJson(QJsonDocument::Compact);
            EXPECT_THROW(BackupManifest::fromJson(json), DecodingError) << json.toStdString();
        }
    }
}
