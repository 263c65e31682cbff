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
    EXPECT_TRUE(capture.contains(QStringLiteral("com.corvane.Zavelo.storage: loaded \"<private>\"")));
    EXPECT_EQ(capture.lines(QtCriticalMsg).size(), 1);
    EXPECT_FALSE(capture.contains(QStringLiteral("secret")));
}
