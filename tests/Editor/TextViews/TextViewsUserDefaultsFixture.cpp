#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Points the user defaults of this test process at a private folder, so no test reads or
// writes the user's own preferences.
class PrivateUserDefaults : public ::testing::Environment {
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

const auto *const registered = ::testing::AddGlobalTestEnvironment(new PrivateUserDefaults);

} // namespace
