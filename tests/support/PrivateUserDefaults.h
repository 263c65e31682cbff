#pragma once

#include <QSettings>
#include <QTemporaryDir>

// Points the user defaults of this test process at a private folder (again), so that no
// test reads or writes the user's own preferences, also after a test root has moved them.
inline void usePrivateUserDefaults()
{
    static QTemporaryDir folder;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, folder.path());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, folder.path());
}
