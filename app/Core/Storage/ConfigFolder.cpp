#include "Core/Storage/ConfigFolder.h"

#include "Core/Storage/FileKit.h"

ConfigFolder::ConfigFolder(const DiskPaths &paths)
    : m_rootPath(paths.rootPath()), m_path(paths.configDir()), m_files(m_path)
{
}

void ConfigFolder::make() const
{
    // An existing folder, linked or not, is taken as it is: the root's gate would refuse
    // one the user linked elsewhere.
    if (!FileKit::isDirectory(m_path))
        RootFiles(m_rootPath).makePath(m_path);
}
