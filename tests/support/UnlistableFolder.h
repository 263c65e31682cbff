#pragma once

#include "support/TempRoot.h"

#include <QFile>
#include <QString>
#include <filesystem>
#include <gtest/gtest.h>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

// While it lives, a folder of a temporary root may be entered and written but not listed
// (mode 0311), for the code under test as for a user. Root lists any folder, and the tests
// run as root in CI: there the whole process (every thread: the C library changes them
// all) runs as the user "nobody" meanwhile, with the temporary root handed to that user,
// so that the folder's mode applies. Keep other work of the test outside its life.
class UnlistableFolder {
public:
    UnlistableFolder(const TempRoot &root, const QString &relativeFolder)
        : m_folder(QFile::encodeName(root.filePath(relativeFolder)))
    {
        if (::geteuid() == 0) {
            const passwd *nobody = ::getpwnam("nobody");
            if (!nobody) {
                ADD_FAILURE() << "no user \"nobody\" to run as";
                return;
            }
            std::error_code ignored;
            const std::filesystem::path top(QFile::encodeName(root.path()).toStdString());
            handOver(top, nobody->pw_uid);
            for (auto it = std::filesystem::recursive_directory_iterator(top, ignored);
                 it != std::filesystem::recursive_directory_iterator(); it.increment(ignored))
                handOver(it->path(), nobody->pw_uid);
            if (::seteuid(nobody->pw_uid) != 0) {
                ADD_FAILURE() << "cannot run as \"nobody\"";
                return;
            }
            m_switched = true;
        }
        if (::chmod(m_folder.constData(), 0311) != 0)
            ADD_FAILURE() << "cannot make the folder unlistable";
    }
    ~UnlistableFolder()
    {
        ::chmod(m_folder.constData(), 0755);
        if (m_switched && ::seteuid(0) != 0)
            std::abort(); // the rest of the suite would run without its rights
    }
    UnlistableFolder(const UnlistableFolder &) = delete;
    UnlistableFolder &operator=(const UnlistableFolder &) = delete;

private:
    static void handOver(const std::filesystem::path &path, uid_t user)
    {
        ::lchown(path.c_str(), user, gid_t(-1));
    }

    QByteArray m_folder;
    bool m_switched = false;
};
