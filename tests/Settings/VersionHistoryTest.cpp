/*
 * Pins the built-in version history, the version text taken from an info record, and the settings
 * tabs. The history and tab tests compare whole lists, so a changed order fails as well as a
 * changed entry.
 */
#include "Settings/AppVersion.h"
#include "Settings/SettingsTab.h"
#include "Settings/VersionHistoryEntry.h"

#include <gtest/gtest.h>

TEST(VersionHistoryTest, ThreeReleasesNewestFirstWithTheirBullets)
{
    QStringList versions;
    // Holds the number of items at the index its release has in `versions`: 4 for v4.3.0, 9 for
    // v4.2.0.
    QList<qsizetype> bullets;
    for (const VersionHistoryEntry &entry : VersionHistoryEntry::builtIn()) {
        versions.append(entry.version);
        bullets.append(entry.items.size());
    }
    EXPECT_EQ(versions, (QStringList{QStringLiteral("v4.3.0"), QStringLiteral("v4.2.0"), QStringLiteral("v4.1.0")}));
    EXPECT_EQ(bullets, (QList<qsizetype>{4, 9, 12}));
}

TEST(VersionHistoryTest, AVersionThatIsNoTextFallsBackAndAnEmptyOneStaysEmpty)
{
    const auto info = [](const QJsonValue &value) {
        QJsonObject object;
        object.insert(QStringLiteral("CFBundleShortVersionString"), value);
        return std::optional<QJsonObject>(object);
    };
    EXPECT_EQ(QStringLiteral("v") + AppVersion::fromInfo(std::nullopt), QStringLiteral("v3.0.0"));
    EXPECT_EQ(QStringLiteral("v") + AppVersion::fromInfo(QJsonObject()), QStringLiteral("v3.0.0"));
    // The key is there but holds a number, which gives the same fallback as a missing record or
    // key.
    EXPECT_EQ(QStringLiteral("v") + AppVersion::fromInfo(info(430)), QStringLiteral("v3.0.0"));
    // An empty string is still a string and comes back as it is, leaving the bare prefix.
    EXPECT_EQ(QStringLiteral("v") + AppVersion::fromInfo(info(QString())), QStringLiteral("v"));
    EXPECT_EQ(AppVersion::fromInfo(info(QStringLiteral("4.3.0"))), QStringLiteral("4.3.0"));
}

TEST(SettingsTabTest, FiveTabsInBarOrderWithTheirTitles)
{
    QStringList titles;
    for (SettingsTab tab : SettingsTabKit::allCases())
        titles.append(SettingsTabKit::title(tab));
    EXPECT_EQ(titles, (QStringList{QStringLiteral("外观"), QStringLiteral("AI 服务"), QStringLiteral("飞书"),
                                   QStringLiteral("导入"), QStringLiteral("数据安全")}));
}
