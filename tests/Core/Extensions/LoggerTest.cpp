/*
 * Checks the names of the logging categories, the replacement of private values by "<private>",
 * and how a LogCapture gathers what is logged. Captured lines have the form "category: message",
 * and the assertions compare against that form, so a change to the line format or to the subsystem
 * prefix has to be carried through here.
 */
#include "Core/Extensions/Logger.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

TEST(Logger, CategoriesLiveUnderTheSubsystemAndReachTheCapture)
{
    EXPECT_STREQ(Logger::app().categoryName(), "com.corvane.Zavelo.app");
    EXPECT_STREQ(Logger::storage().categoryName(), "com.corvane.Zavelo.storage");
    EXPECT_STREQ(Logger::feishu().categoryName(), "com.corvane.Zavelo.feishu");
    EXPECT_STREQ(Logger::importer().categoryName(), "com.corvane.Zavelo.importer");
    EXPECT_FALSE(Logger::app().isDebugEnabled());

    LogCapture capture;
    qCInfo(Logger::storage) << "loaded" << Logger::privateValue(QStringLiteral("secret"));
    qCCritical(Logger::app) << "failed";
    // The placeholder is streamed as a value, so it appears in quotes, unlike in withPrivate(),
    // which puts it bare into the text.
    EXPECT_TRUE(capture.contains(QStringLiteral("com.corvane.Zavelo.storage: loaded \"<private>\"")));
    EXPECT_EQ(capture.lines(QtCriticalMsg).size(), 1);
    EXPECT_FALSE(capture.contains(QStringLiteral("secret")));
}

TEST(Logger, WithPrivateKeepsTheFixedTextAndHidesOnlyTheValues)
{
    EXPECT_EQ(Logger::withPrivate(u"自动备份：%1", QStringLiteral("完成")), QStringLiteral("自动备份：<private>"));
    EXPECT_EQ(Logger::withPrivate(u"配置 %1 解析失败，副本 %2", QStringLiteral("a.json"), QStringLiteral("b.json")),
              QStringLiteral("配置 <private> 解析失败，副本 <private>"));
}

TEST(LogCapture, NestedCaptureTakesTheLinesWhileItLivesThenHandsThemBack)
{
    LogCapture outer;
    qCInfo(Logger::app) << "before";
    {
        const LogCapture inner;
        qCInfo(Logger::app) << "during";
        EXPECT_EQ(inner.lines(), QStringList{"com.corvane.Zavelo.app: during"});
    }
    qCInfo(Logger::app) << "after";
    // The exact lists show that "during" went to the inner capture alone and was not copied to the
    // outer one when the inner one ended.
    EXPECT_EQ(outer.lines(), (QStringList{"com.corvane.Zavelo.app: before", "com.corvane.Zavelo.app: after"}));
}
