#pragma once

#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// Points the user defaults of a test process at a private folder, so no test reads or
// writes the user's own preferences. A suite registers it once as a global environment.
class PrivateUserDefaultsEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        ASSERT_TRUE(m_folder.isValid());
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_folder.path());
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_folder.path());
    }

private:
    QTemporaryDir m_folder;
};
