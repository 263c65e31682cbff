#include "Core/Storage/Backup/ScopedPathRemover.h"

#include "Core/Storage/FileKit.h"

ScopedPathRemover::ScopedPathRemover(QStringList paths) : m_paths(std::move(paths)) {}

ScopedPathRemover::~ScopedPathRemover()
{
    for (const QString &path : std::as_const(m_paths)) {
        try {
            FileKit::discardTree(path);
        } catch (...) {
        }
    }
}
