/*
 * Deletes its paths on destruction, through one detached rm when asked, else one by one in place.
 */
#include "Core/Storage/Backup/ScopedPathRemover.h"

#include "Core/Storage/FileKit.h"

#include <QProcess>

ScopedPathRemover::ScopedPathRemover(QStringList paths) : m_paths(std::move(paths)) {}

ScopedPathRemover::~ScopedPathRemover()
{
    // The "--" keeps a path starting with a dash from being read as an option.
    if (m_inBackground
        && QProcess::startDetached(QStringLiteral("/bin/rm"), QStringList{QStringLiteral("-rf"), QStringLiteral("--")} + m_paths))
        return;
    for (const QString &path : std::as_const(m_paths)) {
        try {
            FileKit::discardTree(path);
        } catch (...) {
        }
    }
}
